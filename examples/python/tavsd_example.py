#!/usr/bin/env python3
"""tavsd from Python over ctypes: load the library, look up namespaces and
convert values with the C interface of tavsd/tavsd.h.

    python3 tavsd_example.py [--library /opt/tavsd/lib/libtavsd.so.1]

Without --library the library is taken from TAVSD_LIBRARY, else found as
the system's loader finds libtavsd. All text crosses the interface as
zero-terminated UTF-16 (SDChar is 16 bits; ctypes' c_wchar is 32 on Linux,
so the code units travel as c_uint16).
"""
import argparse
import ctypes
import ctypes.util
import os
import sys

SD_OK = 0
SDERR_NOTFOUND = 25

SDChar = ctypes.c_uint16
SDResult = ctypes.c_int32


class SDStringRef(ctypes.Structure):
    _fields_ = [("length", ctypes.c_uint32), ("text", ctypes.POINTER(SDChar))]


class SDTimeZone(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in ("present", "utc", "negative", "hours", "minutes")]


class SDCalendarDate(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in ("year", "month", "day")]


class SDClockTime(ctypes.Structure):
    _fields_ = [("hours", ctypes.c_int32), ("minutes", ctypes.c_int32), ("seconds", ctypes.c_double)]


class SDDateTime(ctypes.Structure):
    _fields_ = [("negative", ctypes.c_int32), ("date", SDCalendarDate), ("time", SDClockTime),
                ("timeZone", SDTimeZone)]


def utf16(text):
    """A zero-terminated UTF-16 copy of a Python string."""
    data = text.encode("utf-16-le")
    units = [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]
    return (SDChar * (len(units) + 1))(*units, 0)


def from_utf16(pointer, length):
    """A Python string from `length` UTF-16 units at `pointer`."""
    return ctypes.string_at(pointer, 2 * length).decode("utf-16-le", errors="replace")


def load(path):
    if path is None:
        path = os.environ.get("TAVSD_LIBRARY") or ctypes.util.find_library("tavsd")
    if path is None:
        sys.exit("libtavsd not found: pass --library PATH or set TAVSD_LIBRARY")
    library = ctypes.CDLL(path)
    # Each function used below, with its C types, so that ctypes converts
    # and checks the arguments.
    signatures = {
        "SDInit": [],
        "SDDeInit": [],
        "SDCreate": [ctypes.POINTER(ctypes.c_void_p)],
        "SDDestroy": [ctypes.c_void_p],
        "SDGetNamespaceId": [ctypes.c_void_p, ctypes.POINTER(SDChar), ctypes.POINTER(ctypes.c_uint16)],
        "SDGetNamespacePrefix": [ctypes.c_void_p, ctypes.c_uint16, ctypes.POINTER(SDChar),
                                 ctypes.POINTER(ctypes.c_uint32)],
        "SDIntFromString": [ctypes.POINTER(SDChar), ctypes.POINTER(ctypes.c_int32)],
        "SDIntToString": [ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(SDStringRef)],
        "SDDoubleFromString": [ctypes.POINTER(SDChar), ctypes.POINTER(ctypes.c_double)],
        "SDDoubleToString": [ctypes.POINTER(ctypes.c_double), ctypes.POINTER(SDStringRef)],
        "SDDateTimeFromString": [ctypes.POINTER(SDChar), ctypes.POINTER(SDDateTime)],
        "SDDateTimeToString": [ctypes.POINTER(SDDateTime), ctypes.POINTER(SDStringRef)],
    }
    for name, arguments in signatures.items():
        function = getattr(library, name)
        function.argtypes = arguments
        function.restype = SDResult
    return library


def format_with(formatter, value, capacity=64):
    """Runs one formatter into a fresh buffer: (result, text)."""
    buffer = (SDChar * capacity)()
    out = SDStringRef(capacity, buffer)
    result = formatter(ctypes.byref(value), ctypes.byref(out))
    return result, from_utf16(out.text, out.length) if result == SD_OK else None


def namespace_prefix(tavsd, context, index):
    buffer = (SDChar * 34)()
    capacity = ctypes.c_uint32(34)
    result = tavsd.SDGetNamespacePrefix(context, index, buffer, ctypes.byref(capacity))
    return from_utf16(buffer, capacity.value) if result == SD_OK else None


def main():
    # The docstring's first paragraph, whole: its first line alone stops mid-sentence.
    summary = " ".join(__doc__.split("\n\n")[0].split())
    arguments = argparse.ArgumentParser(description=summary)
    arguments.add_argument("--library", help="the path of libtavsd.so")
    tavsd = load(arguments.parse_args().library)

    # The converters need no SDInit.
    number = ctypes.c_int32()
    result = tavsd.SDIntFromString(utf16("-42"), ctypes.byref(number))
    print(f"int \"-42\": result {result}, value {number.value}, back {format_with(tavsd.SDIntToString, number)[1]!r}")
    number = ctypes.c_int32()
    result = tavsd.SDIntFromString(utf16("12x"), ctypes.byref(number))
    print(f"int \"12x\": result {result} (SDERR_BADCHAR), value {number.value}")
    real = ctypes.c_double()
    tavsd.SDDoubleFromString(utf16("6.02214076e23"), ctypes.byref(real))
    print(f"double: {real.value!r}, back {format_with(tavsd.SDDoubleToString, real)[1]!r}")
    when = SDDateTime()
    result = tavsd.SDDateTimeFromString(utf16("2004-04-12T10:00:00-05:00"), ctypes.byref(when))
    print(f"dateTime: result {result}, year {when.date.year}, hours {when.time.hours}, "
          f"back {format_with(tavsd.SDDateTimeToString, when)[1]!r}")

    # The registry and a context.
    if tavsd.SDInit() != SD_OK:
        sys.exit("SDInit failed")
    status = 0
    context = ctypes.c_void_p()
    if tavsd.SDCreate(ctypes.byref(context)) == SD_OK:
        for uri in ("http://www.w3.org/XML/1998/namespace", "http://example.org/ns/palette"):
            index = ctypes.c_uint16()
            result = tavsd.SDGetNamespaceId(context, utf16(uri), ctypes.byref(index))
            if result == SD_OK:
                print(f"namespace {uri}: index {index.value}, prefix {namespace_prefix(tavsd, context, index.value)}")
            elif result == SDERR_NOTFOUND:
                print(f"namespace {uri}: not registered")
            else:
                print(f"namespace {uri}: result {result}")
                status = 1
        tavsd.SDDestroy(context)
    else:
        status = 1
    tavsd.SDDeInit()
    return status


if __name__ == "__main__":
    sys.exit(main())
