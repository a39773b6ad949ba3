#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Text targets take UTF-16 (low byte first); the formatter and provider-record
targets take the binary layouts that their sources describe. Seeds are named
seed-<hash>, so running this again rewrites the same files. Beside them lie
the inputs that campaigns added for new coverage (merged with -merge=1, under
libFuzzer's hash names) and any regression input, named for what it found.
"""
import hashlib
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


def write(target, blobs):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for blob in blobs:
        name = "seed-" + hashlib.sha1(blob).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(blob)


SCALARS = ["false", "true", "", "0", "1", "False", "false ", " false", "ff", "FF", "123456789", "0x10",
           "1g", "-12", "007", "-", "+5", "-12x", " 5", "5 ", "2147483648", "4294967296", "-2147483648",
           "-1", "4294967295", "32768", "65536", "-32768", "128", "-128", "255", "256",
           "18446744073709551616", "18446744073709551615", "99999999999999999999999", "deadBEEF",
           "\u0661\u0662", "1\u00002", "--5", "5-"]

REALS = ["1.5", " 1.5", "1.5abc", "abc", "", "1" * 70, "0." + "1" * 70, "0.1", "1e308", "1e309", "-1e400",
         "1e-320", "4.9406564584124654e-324", "2.2250738585072011e-308", "0x1p-1074", "0x1.fffffffffffffp1023",
         "0X.8P1", "inf", "-Infinity", "INFINITY", "nan", "-NaN", "nan(123)", "nan(", "-0", "+0.0e-0",
         "\t\n\v\f\r 42", "1,5", "1.5\u0663", "\u00ff1", "9007199254740993",
         "9007199254740992.5000000000000000000000000000000000000000000000000000000001",
         "2.47032822920623272088e-324", "1" + "0" * 400 + "e-400", ".e5", "5e", "5e+", "0x", "3.4028235677973366e38"]

DATES = ["2004-04-12", "-0044-03-15Z", "2004-04-12+05:30", "2004-04-12-05:00", "2004-04", "2004+04-12",
         "2004-04-12+05", "2004-04-1x", "2004-04-12Zjunk", "0000-00-00", "99999999999-1-1", "2004-04-12-05:-30",
         "2004-04-12+-5:30", "-", "--", "2004-04-12-05:00:00", "1-2-3" + "4" * 70]

TIMES = ["13:20:00.5Z", "13:20", "", "10:00:00-05:00", "23:59:59.999+14:00", "-05:00", "Z", "09:05:5.5",
         "00:00:59.999", "1:2:3e2", "10:00:inf", "10:00:nan", "10:00:00+05", "12:34:56.78" + "9" * 60,
         "10:00:0x1p3"]

DATETIMES = ["2004-04-12T10:00:00-05:00", "2004-04-12 10:00:00", "2004-04T10:00:00", "2004-04-12T10:00:00Zjunk",
             "2004-04-12T13:20:45.50+05:30", "-0001-01-01T00:00:00Z", "T", "2004-04-12T13:20:0",
             "2004-04-12T", "2004-04-12T10:00:00+14:00" + "0" * 50]

DURATIONS = ["P1Y2M3DT4H5M6.5S", "-P5D", "P5M", "PT5M", "P1M1M", "P-5D", "P", "PT", "5Y", "", "P5Y3", "PT5D",
             "P1D2Y", "P5xY", "P5xY3D", "P5xYT1S", "P5H", "P1D5M", "-P", "PT-1.5S", "PTinfS", "P2147483648Y",
             "P1Y1Y", "PT1S1S", "P" + "9" * 70 + "D"]


def text_seeds():
    write("parse_scalars_fuzzer", [utf16(t) for t in SCALARS])
    write("parse_real_fuzzer", [utf16(t) for t in REALS])
    write("parse_date_fuzzer", [utf16(t) for t in DATES])
    write("parse_time_fuzzer", [utf16(t) for t in TIMES])
    write("parse_datetime_fuzzer", [utf16(t) for t in DATETIMES])
    write("parse_duration_fuzzer", [utf16(t) for t in DURATIONS])


# ---- Formatter seeds: selector byte, capacity (u16), value ---------------------

def zone(present=0, utc=0, negative=0, hours=0, minutes=0):
    return struct.pack("<5i", present, utc, negative, hours, minutes)


def sd_date(negative, y, m, d, tz):
    return struct.pack("<4i", negative, y, m, d) + tz


def sd_time(h, mi, s, tz):
    return struct.pack("<iid", h, mi, s) + tz + b"\0" * 4


def sd_datetime(negative, y, m, d, h, mi, s, tz):
    return struct.pack("<4iiid", negative, y, m, d, h, mi, s) + tz + b"\0" * 4


def sd_duration(negative, fields, seconds):
    # fields: (present, value) for years, months, days, hours, minutes; then secondsPresent
    flat = [negative]
    for present, value in fields[:5]:
        flat += [present, value]
    flat.append(fields[5])
    return struct.pack("<12id", *flat, seconds)


def host_text(text):
    units = utf16(text)
    return struct.pack("<H", len(units) // 2) + units


def format_seeds():
    seeds = []

    def add(selector, capacity, value):
        seeds.append(bytes([selector]) + struct.pack("<H", capacity) + value)

    for value in (0, 2):
        add(0, 0, struct.pack("<I", value))
    for value, capacity in ((0, 9), (0, 8), (0x1F, 9), (0xABC, 9), (0xFF0000, 9), (0xFFFFFFFF, 9)):
        add(1, capacity, struct.pack("<I", value))
    for selector in (2, 3, 4):
        for value, capacity in ((-2147483648, 12), (-2147483648, 11), (0, 1), (0, 2)):
            add(selector, capacity, struct.pack("<i", value))
    add(5, 7, struct.pack("<h", -32768))
    add(6, 5, struct.pack("<b", -128))
    for selector in (7, 8):
        add(selector, 11, struct.pack("<I", 0xFFFFFFFF))
    add(9, 6, struct.pack("<H", 65535))
    add(10, 4, struct.pack("<B", 255))
    for selector in (11, 12):
        add(selector, 21, struct.pack("<Q", 2**64 - 1))
        add(selector, 2, struct.pack("<Q", 0))
    for value in (100.0, 0.0001, 1e-05, 1.406595441945581e+17, 1e21, -0.0, float("inf"), float("-inf"),
                  float("nan"), 5e-324, 1.7976931348623157e308, 0.1):
        add(13, 32, struct.pack("<d", value))
        add(13, 3, struct.pack("<d", value))
    for value in (1.5, 0.1, 3.4028234663852886e38, 1e-45):
        add(14, 32, struct.pack("<f", value))
    for selector in (15, 16):
        add(selector, 0, host_text("hello"))
    # IDREF: shape byte (kind in the low bits, 0x40 = no text, 0x80 = raw kind), then the payload.
    add(17, 12, bytes([7]))
    add(17, 11, bytes([7]))
    add(17, 12, bytes([1]) + struct.pack("<I", 0x1A2))
    add(17, 6, bytes([2]) + host_text("abcde"))
    add(17, 5, bytes([2]) + host_text("abcde"))
    add(17, 1, bytes([4]) + host_text(""))
    add(17, 12, bytes([0x42]))
    add(17, 12, bytes([0]) + struct.pack("<I", 0x10) + host_text("target"))
    add(17, 12, bytes([0x40]) + struct.pack("<I", 0xFFFFFFFF))
    add(17, 12, bytes([0x80]) + struct.pack("<I", 7))
    add(18, 12, bytes([0]))
    add(18, 12, bytes([1, 7]))
    add(18, 12, bytes([1, 1]) + struct.pack("<I", 0))
    add(18, 32, bytes([1, 2]) + host_text("owner"))
    # Temporal records.
    add(19, 10, sd_date(1, 44, 3, 15, zone()))
    add(19, 9, sd_date(1, 44, 3, 15, zone()))
    add(19, 11, sd_date(0, 2004, 4, 12, zone(1, 1)))
    add(19, 64, sd_date(0, 2004, 4, 12, zone(1, 0, 0, 10, 0)))
    add(19, 64, sd_date(0, 2004, 4, 12, zone(1, 0, 1, 10, 0)))
    add(19, 64, sd_date(0, -2147483648, -2147483648, -2147483648, zone(1, 0, 1, -2147483648, -2147483648)))
    add(20, 10, sd_time(9, 5, 5.5, zone()))
    add(20, 64, sd_time(9, 5, 59.999, zone(1, 0, 0, 5, 30)))
    add(20, 400, sd_time(-1, -1, 1e300, zone()))
    add(20, 64, sd_time(0, 0, float("nan"), zone(1, 1)))
    add(21, 21, sd_datetime(0, 2004, 4, 12, 13, 20, 0.0, zone()))
    add(21, 64, sd_datetime(1, 2004, 4, 12, 13, 20, 45.5, zone(1, 0, 0, 5, 30)))
    add(21, 400, sd_datetime(0, 2**31 - 1, 2**31 - 1, 2**31 - 1, 2**31 - 1, 2**31 - 1, -1e60, zone(1, 0, 1, 99, 99)))
    add(22, 17, sd_duration(0, [(1, 1), (1, 2), (1, 3), (1, 4), (1, 5), 1], 6.5))
    add(22, 4, sd_duration(0, [(0, 0), (0, 0), (0, 0), (0, 0), (1, 5), 0], 0.0))
    add(22, 3, sd_duration(0, [(0, 0), (0, 0), (1, 3), (0, 0), (0, 0), 0], 0.0))
    add(22, 4, sd_duration(1, [(0, 0), (0, 0), (1, 3), (0, 0), (0, 0), 0], 0.0))
    add(22, 14, sd_duration(0, [(1, -2147483648), (0, 0), (0, 0), (0, 0), (0, 0), 0], 0.0))
    add(22, 512, sd_duration(1, [(1, -1), (2, -1), (3, -1), (4, -1), (5, -1), 6], -1.7976931348623157e308))
    add(22, 1, sd_duration(0, [(0, 0)] * 5 + [0], 0.0))
    for name in range(13):
        add(23, 16, bytes([name]) + b"\x01" * 8)
    write("format_fuzzer", seeds)


# ---- Provider-record seeds ---------------------------------------------------------

def text_field(form, units=b"", raw_length=None):
    """One text array: a form byte, then what the form reads."""
    blob = bytes([form]) + units
    if raw_length is not None:
        blob += struct.pack("<H", raw_length)
    return blob


def alphabet(text):
    """A short text of the a-d alphabet (form 0): count, then one byte per unit."""
    return text_field(0, bytes([len(text)]) + bytes(ord(c) - ord("a") for c in text))


def record(shape, number, uri, dtd=None, prefix=None, elements=3, slot=None):
    blob = bytes([shape])
    if shape & 0x08:
        blob += bytes([slot])
    # Numbers past one byte: the marker 0xF0, then the number as u16.
    blob += (bytes([number]) if number < 0xF0 else b"\xf0" + struct.pack("<H", number)) + uri + (dtd or alphabet("")) + (prefix or alphabet("ab"))
    return blob + struct.pack("<I", elements)


def provider_seeds():
    seeds = []
    # shape: records of the first module in the low 3 bits (mod 6), of the
    # second in bits 3-5, 0x40 = one index more than records, 0x80 = the first
    # module twice.
    first = record(0, 7, alphabet("abc"), alphabet("dd")) + record(1, 100, alphabet("abd"))
    second = record(2, 2, text_field(0x81), prefix=text_field(0x81)) + record(3, 7, alphabet("abc"))
    seeds.append(bytes([2 | (2 << 3)]) + first + second + b"\x11" * 64)
    seeds.append(bytes([2 | (2 << 3) | 0x80 | 0x40]) + first + second + b"\x22" * 64)
    # Records the registry must pass over: a null slot, a zero number, a
    # length that disagrees with its text, an array with no zero.
    rejected = (record(0x08, 9, alphabet("ab"), slot=3) + record(0, 0, alphabet("ab")) +
                record(0, 9, alphabet("ab") + b"", prefix=text_field(0x10, bytes([0]), raw_length=5)) +
                record(0, 9, text_field(0xC0)) + record(0x08, 9, alphabet("ab"), slot=8))
    seeds.append(bytes([5 | (1 << 3)]) + rejected + record(4, 9, alphabet("ab")) + b"\x33" * 64)
    # The longest texts, raw units, a getNodeInfo left null, a well-known number above 64.
    long_texts = record(4, 65, text_field(0xE0), text_field(0xE0), text_field(0xE0))
    raw = record(5, 4000, text_field(0xA0, bytes([3]) + utf16("\u00e9\u4e2d\u0000")))
    raw_mismatch = record(5, 4000, text_field(0xB0, bytes([2]) + utf16("\u00e9\u4e2d"), raw_length=300))
    seeds.append(bytes([3 | (1 << 3)]) + long_texts + raw + raw_mismatch + record(0, 64, alphabet("a")) +
                 b"\x44" * 64)
    seeds.append(bytes([0]))
    write("provider_records_fuzzer", seeds)


def shortest_digits_seeds():
    # Bit patterns first (eight bytes, low first), then short decimals as text.
    values = [0.0, -0.0, 5e-324, 1e-323, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 1e-5,
              0.0001, 123456.0, 1234567.0, 1e21, 9007199254740993.0, 1125899906842624.25]
    seeds = [struct.pack("<d", v) for v in values]
    seeds += [struct.pack("<f", v) + b"\0\0\0\0" for v in (0.1, 3.4028234663852886e38, 1.401298464324817e-45)]
    seeds += [t.encode() for t in ("23.45", "-40.5", "1013.25", "19.99", "99999.99", "6.02214076e23",
                                   "1e-7", "0.30000000000000004", "4.9406564584124654e-324", "-9999.99",
                                   "0.0001", "999999", "123456.7", "-123456.7", "0.00011", "1e6")]
    write("shortest_digits_fuzzer", seeds)


if __name__ == "__main__":
    text_seeds()
    shortest_digits_seeds()
    format_seeds()
    provider_seeds()
