// Schema records for the tests and the C++ test providers: a builder that
// starts from a record keeping every rule (the one of schema_record.h with
// the test URI "urn:tavsd:test:<number>", prefix "t", DTD "test.dtd" and
// elementCount = number), changes what a test needs, and can break exactly
// one rule of the registry. Header only, like schema_record.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "schema_record.h"

namespace support {

// The URI of the builder's record for `number`.
inline std::u16string testUri(uint16_t number) {
    SDChar units[32];
    const uint16_t length = SupportAppendNumber(
        units, SUPPORT_ROOM(units), SupportAppendText(units, SUPPORT_ROOM(units), 0, "urn:tavsd:test:"), number);
    return std::u16string(units, length);
}

// Ways to spoil a record, one rule each (the last keeps every rule:
// getNodeInfo may be null). Lengths are spoilt against the builder's
// default texts.
enum BrokenRule : int {
    NumberZero,
    UriLengthZero,
    UriLengthShort,
    UriWithoutZero,
    DtdLengthLong,
    DtdWithoutZero,
    PrefixLengthShort,
    PrefixWithoutZero,
    FirstFactoryWordNull,
    SecondFactoryWordNull,
    NameFromIdNull,
    ElementIdNull,
    AttributeIdNull,
    FromString58Null,
    FromString59Null,
    ToString58Null,
    ToString59Null,
    NodeInfoNullOnly,
    BrokenRuleCount
};

class SchemaBuilder {
public:
    explicit SchemaBuilder(uint16_t number) {
        SupportFillSchema(&info_, number, "urn:tavsd:test:", number);
        info_.dtdLength = SupportAppendText(info_.dtd, SUPPORT_ROOM(info_.dtd), 0, "test.dtd");
        info_.prefixLength = SupportAppendText(info_.prefix, SUPPORT_ROOM(info_.prefix), 0, "t");
        info_.elementCount = number;
    }

    SchemaBuilder& uri(std::u16string_view text) { return put(info_.uri, info_.uriLength, text); }
    // The URI "<stem><number>".
    SchemaBuilder& uri(const char* stem, uint32_t number) {
        info_.uriLength = SupportAppendText(info_.uri, SUPPORT_ROOM(info_.uri), 0, stem);
        info_.uriLength = SupportAppendNumber(info_.uri, SUPPORT_ROOM(info_.uri), info_.uriLength, number);
        return *this;
    }
    SchemaBuilder& dtd(std::u16string_view text) { return put(info_.dtd, info_.dtdLength, text); }
    SchemaBuilder& prefix(std::u16string_view text) { return put(info_.prefix, info_.prefixLength, text); }

    SchemaBuilder& nodeInfo(SDGetNodeInfoFn callback) { return set(info_.getNodeInfo, callback); }
    SchemaBuilder& nameFromId(SDGetNameFromIdFn callback) { return set(info_.getNameFromId, callback); }
    SchemaBuilder& elementId(SDGetElementIdFromNameFn callback) { return set(info_.getElementIdFromName, callback); }
    SchemaBuilder& attributeId(SDGetAttributeIdFromNameFn callback) {
        return set(info_.getAttributeIdFromName, callback);
    }
    SchemaBuilder& fromString58(SDAttributeFromStringFn callback) { return set(info_.attributeFromString58, callback); }
    SchemaBuilder& fromString59(SDAttributeFromStringFn callback) { return set(info_.attributeFromString59, callback); }
    SchemaBuilder& toString58(SDAttributeToStringFn callback) { return set(info_.attributeToString58, callback); }
    SchemaBuilder& toString59(SDAttributeToStringFn callback) { return set(info_.attributeToString59, callback); }
    SchemaBuilder& nodeFactory(void* first, void* second) {
        info_.nodeFactory[0] = first;
        info_.nodeFactory[1] = second;
        return *this;
    }
    SchemaBuilder& elementCount(uint32_t count) { return set(info_.elementCount, count); }

    SchemaBuilder& breaking(BrokenRule rule) {
        switch (rule) {
            case NumberZero: info_.namespaceNumber = 0; break;
            case UriLengthZero: info_.uriLength = 0; break;
            case UriLengthShort: info_.uriLength = 5; break;
            case UriWithoutZero: fillWithout(info_.uri, info_.uriLength, u'u'); break;
            case DtdLengthLong: info_.dtdLength = 9; break;
            case DtdWithoutZero:
                fillWithout(info_.dtd, info_.dtdLength, u'd');
                info_.dtdLength = 0;
                break;
            case PrefixLengthShort: info_.prefixLength = 0; break;
            case PrefixWithoutZero: fillWithout(info_.prefix, info_.prefixLength, u'p'); break;
            case FirstFactoryWordNull: info_.nodeFactory[0] = nullptr; break;
            case SecondFactoryWordNull: info_.nodeFactory[1] = nullptr; break;
            case NameFromIdNull: info_.getNameFromId = nullptr; break;
            case ElementIdNull: info_.getElementIdFromName = nullptr; break;
            case AttributeIdNull: info_.getAttributeIdFromName = nullptr; break;
            case FromString58Null: info_.attributeFromString58 = nullptr; break;
            case FromString59Null: info_.attributeFromString59 = nullptr; break;
            case ToString58Null: info_.attributeToString58 = nullptr; break;
            case ToString59Null: info_.attributeToString59 = nullptr; break;
            case NodeInfoNullOnly: info_.getNodeInfo = nullptr; break;
            case BrokenRuleCount: break;
        }
        return *this;
    }

    const SDSchemaInfo& build() const { return info_; }
    operator const SDSchemaInfo&() const { return info_; }

private:
    template <class Field, class Value>
    SchemaBuilder& set(Field& field, Value value) {
        field = value;
        return *this;
    }
    template <size_t Room>
    SchemaBuilder& put(SDChar (&field)[Room], uint16_t& length, std::u16string_view text) {
        const size_t units = text.copy(field, Room - 1);
        field[units] = 0;
        length = static_cast<uint16_t>(units);
        return *this;
    }
    // Every unit of the array set, so that no zero ends the text; the length
    // then counts the whole array.
    template <size_t Room>
    static void fillWithout(SDChar (&field)[Room], uint16_t& length, SDChar unit) {
        for (SDChar& each : field) each = unit;
        length = static_cast<uint16_t>(Room);
    }

    SDSchemaInfo info_{};
};

}  // namespace support
