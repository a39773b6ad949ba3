// Every datatype code that has a converter, once: its XML Schema name, the
// kind of value it converts (a row of TAVSD_VALUE_KINDS in value_kinds.h)
// and the name its exported converter pair carries. The dispatch's tables,
// the exported converters and sdtool's type names are all expanded from
// these rows; a code without a row (0 to 13, 60 to 63) converts nothing,
// and 58 and 59 are the schema's own. The numbers themselves are the public
// SD_TYPE_ constants of sdtypes.h.
//
// The caller supplies three macros, one per kind of row:
//   EXPORTED(code, name, Kind, Stem)          exported as SD<Stem>FromString and SD<Stem>ToString
//   FORWARDED(code, name, Kind, Stem, Target) the same, but SD<Stem>ToString continues into
//                                             SD<Target>ToString (an entry point of its own)
//   UNEXPORTED(code, name, Kind)              converted through the dispatch only
// A caller that does not care about the export takes ROW(code, name, Kind, ...)
// for all three.
//
// Only macros: including this header declares nothing, so a tool may expand
// the names without linking the converters.
#pragma once

#include "tavsd/sdtypes.h"

// clang-format off
#define TAVSD_DATATYPE_CODES(EXPORTED, FORWARDED, UNEXPORTED)                       \
    EXPORTED(SD_TYPE_DURATION, "duration", Duration, Duration)                      \
    EXPORTED(SD_TYPE_DATETIME, "dateTime", DateTime, DateTime)                      \
    EXPORTED(SD_TYPE_TIME, "time", Time, Time)                                      \
    EXPORTED(SD_TYPE_DATE, "date", Date, Date)                                      \
    EXPORTED(SD_TYPE_GYEARMONTH, "gYearMonth", NotImplemented, GYearMonth)          \
    EXPORTED(SD_TYPE_GYEAR, "gYear", NotImplemented, GYear)                         \
    EXPORTED(SD_TYPE_GMONTHDAY, "gMonthDay", NotImplemented, GMonthDay)             \
    EXPORTED(SD_TYPE_GDAY, "gDay", NotImplemented, GDay)                            \
    EXPORTED(SD_TYPE_GMONTH, "gMonth", NotImplemented, GMonth)                      \
    EXPORTED(SD_TYPE_BOOLEAN, "boolean", Boolean, Boolean)                          \
    EXPORTED(SD_TYPE_BASE64BINARY, "base64Binary", NotImplemented, Base64Binary)    \
    EXPORTED(SD_TYPE_HEXBINARY, "hexBinary", HexBinary, HexBinary)                  \
    EXPORTED(SD_TYPE_FLOAT, "float", Float, Float)                                  \
    EXPORTED(SD_TYPE_DOUBLE, "double", Double, Double)                              \
    EXPORTED(SD_TYPE_ANYURI, "anyURI", Text, AnyUri)                                \
    UNEXPORTED(SD_TYPE_QNAME, "QName", Text)                                        \
    UNEXPORTED(SD_TYPE_NOTATION, "NOTATION", Text)                                  \
    EXPORTED(SD_TYPE_STRING, "string", Text, String)                                \
    UNEXPORTED(SD_TYPE_NORMALIZEDSTRING, "normalizedString", Text)                  \
    UNEXPORTED(SD_TYPE_TOKEN, "token", Text)                                        \
    EXPORTED(SD_TYPE_LANGUAGE, "language", NotImplemented, Language)                \
    UNEXPORTED(SD_TYPE_NAME, "Name", Text)                                          \
    UNEXPORTED(SD_TYPE_NCNAME, "NCName", Text)                                      \
    UNEXPORTED(SD_TYPE_NMTOKEN, "NMTOKEN", Text)                                    \
    EXPORTED(SD_TYPE_NMTOKENS, "NMTOKENS", NotImplemented, NMTokens)                \
    EXPORTED(SD_TYPE_DECIMAL, "decimal", NotImplemented, Decimal)                   \
    FORWARDED(SD_TYPE_INTEGER, "integer", Int32, Integer, Int)                      \
    EXPORTED(SD_TYPE_NONPOSITIVEINTEGER, "nonPositiveInteger", NotImplemented,      \
             NonPositiveInteger)                                                    \
    EXPORTED(SD_TYPE_LONG, "long", Int32, Long)                                     \
    EXPORTED(SD_TYPE_NONNEGATIVEINTEGER, "nonNegativeInteger", UInt64,              \
             NonNegativeInteger)                                                    \
    EXPORTED(SD_TYPE_NEGATIVEINTEGER, "negativeInteger", NotImplemented,            \
             NegativeInteger)                                                       \
    EXPORTED(SD_TYPE_INT, "int", Int32, Int)                                        \
    EXPORTED(SD_TYPE_SHORT, "short", Int16, Short)                                  \
    EXPORTED(SD_TYPE_BYTE, "byte", Int8, Byte)                                      \
    EXPORTED(SD_TYPE_POSITIVEINTEGER, "positiveInteger", UInt64, PositiveInteger)   \
    FORWARDED(SD_TYPE_UNSIGNEDINT, "unsignedInt", UInt32, UnsignedInt, UnsignedLong) \
    EXPORTED(SD_TYPE_UNSIGNEDLONG, "unsignedLong", UInt32, UnsignedLong)            \
    EXPORTED(SD_TYPE_UNSIGNEDBYTE, "unsignedByte", UInt8, UnsignedByte)             \
    EXPORTED(SD_TYPE_UNSIGNEDSHORT, "unsignedShort", UInt16, UnsignedShort)         \
    UNEXPORTED(SD_TYPE_ENTITY, "ENTITY", Text)                                      \
    EXPORTED(SD_TYPE_ENTITIES, "ENTITIES", NotImplemented, Entities)                \
    EXPORTED(SD_TYPE_ID, "ID", Id, Id)                                              \
    EXPORTED(SD_TYPE_IDREF, "IDREF", IdRef, IdRef)                                  \
    EXPORTED(SD_TYPE_IDREFS, "IDREFS", NotImplemented, IdRefs)
// clang-format on
