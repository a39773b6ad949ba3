#!/usr/bin/env python3
"""Writes the corpus of the sdtool bulk rows: the same N values of mixed
types (default 500,000) three ways, for the example provider's namespace.

  values.tsv     TYPE<TAB>TEXT lines for `sdtool parse --batch`
  palette.xml    the values as attributes of a palette document, for `sdtool check`
  palette.xsd    an XML Schema that gives each attribute the same type, for
                 `xmllint --schema`

Deterministic: the same seed gives the same files.

  scripts/generate_tool_corpus.py OUTPUT_FOLDER [COUNT]
"""
import os
import random
import sys

PALETTE = "http://example.org/ns/palette"
COLOUR = "{%s}swatch@colour" % PALETTE

# element: [(attribute, batch TYPE, XSD type)]
ELEMENTS = {
    "swatch": [("name", "string", "xs:string"), ("colour", COLOUR, "pal:colour"),
               ("opacity", "double", "xs:double"), ("locked", "boolean", "xs:boolean")],
    "gradient": [("angle", "int", "xs:int"), ("transition", "duration", "xs:duration")],
    "stop": [("offset", "float", "xs:float"), ("colour", COLOUR, "pal:colour"),
             ("opacity", "double", "xs:double")],
}
ROOT = [("name", "string", "xs:string"), ("version", "unsignedShort", "xs:unsignedShort"),
        ("created", "dateTime", "xs:dateTime")]
ORDER = ["swatch", "gradient", "stop", "stop"]
WORDS = ["Rust", "Ochre", "Umber", "Sienna", "Teal", "Slate", "Moss", "Plum", "Ivory", "Coral"]


def value(rng, attribute):
    if attribute == "name":
        return rng.choice(WORDS) + str(rng.randint(1, 999))
    if attribute == "colour":
        return "#%06X" % rng.randint(0, 0xFFFFFF)
    if attribute == "opacity":
        return "%.3f" % rng.random()
    if attribute == "locked":
        return rng.choice(["true", "false"])
    if attribute == "angle":
        return str(rng.randint(-360, 360))
    if attribute == "transition":
        return rng.choice(["PT%d.%dS" % (rng.randint(0, 59), rng.randint(0, 9)),
                           "P%dDT%dH" % (rng.randint(0, 9), rng.randint(0, 23))])
    if attribute == "offset":
        return "%.4f" % rng.random()
    if attribute == "version":
        return str(rng.randint(0, 65535))
    if attribute == "created":
        return "2024-%02d-%02dT%02d:%02d:%02dZ" % (rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
                                                   rng.randint(0, 59), rng.randint(0, 59))
    raise ValueError(attribute)


def xsd():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:pal="%s"' % PALETTE,
             '           targetNamespace="%s" elementFormDefault="qualified">' % PALETTE,
             '  <xs:simpleType name="colour">',
             '    <xs:restriction base="xs:string"><xs:pattern value="#[0-9A-Fa-f]{6}"/></xs:restriction>',
             '  </xs:simpleType>',
             '  <xs:element name="palette">',
             '    <xs:complexType>',
             '      <xs:choice minOccurs="0" maxOccurs="unbounded">']
    lines += ['        <xs:element ref="pal:%s"/>' % name for name in ELEMENTS]
    lines += ['      </xs:choice>']
    lines += ['      <xs:attribute name="%s" type="%s"/>' % (a, t) for a, _, t in ROOT]
    lines += ['    </xs:complexType>', '  </xs:element>']
    for name, attributes in ELEMENTS.items():
        lines += ['  <xs:element name="%s">' % name, '    <xs:complexType>']
        lines += ['      <xs:attribute name="%s" type="%s"/>' % (a, t) for a, _, t in attributes]
        lines += ['    </xs:complexType>', '  </xs:element>']
    lines += ['</xs:schema>']
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 500_000
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(14)
    with open(os.path.join(folder, "values.tsv"), "w") as tsv, open(os.path.join(folder, "palette.xml"), "w") as xml:
        root = [(a, b, value(rng, a)) for a, b, _ in ROOT]
        xml.write('<?xml version="1.0" encoding="UTF-8"?>\n<pal:palette xmlns:pal="%s"%s>\n'
                  % (PALETTE, "".join(' %s="%s"' % (a, v) for a, _, v in root)))
        for _, batch_type, v in root:
            tsv.write("%s\t%s\n" % (batch_type, v))
        written = len(root)
        step = 0
        while written < count:
            element = ORDER[step % len(ORDER)]
            step += 1
            attributes = ELEMENTS[element][:count - written]
            values = [(a, b, value(rng, a)) for a, b, _ in attributes]
            xml.write('  <pal:%s%s/>\n' % (element, "".join(' %s="%s"' % (a, v) for a, _, v in values)))
            for _, batch_type, v in values:
                tsv.write("%s\t%s\n" % (batch_type, v))
            written += len(values)
        xml.write("</pal:palette>\n")
    with open(os.path.join(folder, "palette.xsd"), "w") as schema:
        schema.write(xsd())


if __name__ == "__main__":
    main()
