#!/usr/bin/env python3
"""sdtool check --strict --schema beside xmllint --schema, on generated
documents: each document is a valid instance of its schema with one
attribute value changed, taken from a table of valid and invalid lexical
forms per type, and both programs must give the same verdict on it, or the
disagreement must be listed in KNOWN with its reason. Only attribute values
are compared: every skeleton below is valid to xmllint as written, so the
one changed value is the only thing that can fail.

  differential.py SDTOOL FACETS_XSD [WORK_FOLDER]

Exit status 0 when every verdict agrees or is listed, 1 when one is not (or
a listed one no longer disagrees), 77 (skipped) when xmllint or the SAML
schemas are missing, after running what can run.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from string import Template

SAML = "/usr/share/xml/opensaml"
TOOLING = "/usr/share/xml/xmltooling"
SAML_FILES = [f"{SAML}/saml-schema-metadata-2.0.xsd", f"{SAML}/saml-schema-assertion-2.0.xsd",
              f"{SAML}/saml-schema-protocol-2.0.xsd", f"{TOOLING}/xmldsig-core-schema.xsd",
              f"{TOOLING}/xenc-schema.xsd"]

# Lexical forms per type: valid ones, invalid ones, and the edges between.
FORMS = {
    "boolean": ["true", "false", "1", "0", "yes", "TRUE", "", " true "],
    "int": ["0", "-2147483648", "2147483647", "2147483648", "-2147483649", "+5", "007", "1.0", "", " 7 ", "abc"],
    "short": ["-32768", "32767", "32768", "-32769", "+1"],
    "byte": ["-128", "127", "128", "-129"],
    "unsignedShort": ["0", "65535", "65536", "-1", "+1", "1.0", "", " 7 ", "abc"],
    "unsignedLong": ["0", "18446744073709551615", "18446744073709551616", "-1", "+1"],
    "integer": ["123456789012345678901234567890", "-5", "+5", "1.0", "", "x"],
    "float": ["1.5", "-1E3", "INF", "-INF", "NaN", ".5", "5.", "1e39", "1e-50", "1.5abc", "", " 1", "inf"],
    "double": ["1.5", "-1E3", "INF", "NaN", ".5", "1e400", "-1e400", "1e-400", "1.5abc", "", " 1 ", "Infinity"],
    "decimal": ["1.5", "-0.5", "+3", ".5", "5.", "1e3", "", "abc", " 1.5 ", "1,5"],
    "date": ["2024-02-29", "2023-02-29", "2024-02-30", "2024-04-31", "2024-13-01", "0000-01-01", "-0001-01-01",
             "2024-01-01Z", "2024-01-01+14:00", "2024-01-01+15:00", "24-01-01", "12024-01-01", " 2024-01-01 "],
    "time": ["00:00:00", "24:00:00", "25:00:00", "10:00:00.5Z", "10:00", "10:00:60", "23:59:59.999-05:00"],
    "dateTime": ["2024-01-01T00:00:00Z", "2024-02-29T12:00:00", "2023-02-29T00:00:00Z", "2024-02-30T00:00:00Z",
                 "2024-13-01T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T25:00:00Z", "2024-01-01",
                 "0000-01-01T00:00:00Z", "-0001-01-01T00:00:00Z", "2024-01-01T00:00:00.123+14:00",
                 "2024-01-01T00:00:00+15:00", "2024-01-01T00:00:0Z", " 2024-01-01T00:00:00Z "],
    "duration": ["PT1H", "P1Y2M3DT4H5M6.5S", "-P1D", "PT0S", "P", "PT", "P1.5D", "1H", "P1DT", " PT1H "],
    "hexBinary": ["0A1F", "0a1f", "", "ABC", "0102030405", "0G"],
    "base64Binary": ["AAAA", "AA==", "", "AAA", "A===", "AA AA"],
    "gYear": ["2024", "-0044", "2024Z", "24", "2024-01"],
    "anyURI": ["https://idp.example.org/x", "urn:x:y", "relative/path", ""],
    "language": ["en", "en-US", "", "en_US", "e1234567890"],
    "NCName": ["a1", "_x", "1a", "a b", "", "a:b"],
    "ID": ["a1", "_x", "1a", "a b", "", "a:b"],
    "string": ["2.0", "", "anything at all"],
    # The facets schema's own types.
    "Colour": ["red", "blue", "Red", "", " red "],
    "Code3": ["abc", "ab", "abcd", "a c"],
    "Name2to5": ["ab", "abcde", "a", "abcdef", " ab ", "a  b"],
    "Percent": ["0", "100", "101", "-1", "+5", "50.0"],
    "OpenUnit": ["0.5", "0", "1", "1e-9", "-0.1", "NaN", "INF"],
    "Price": ["1234.56", "12345.67", "1.234", "-0.5", "+1.5", "1e3", ".5", ""],
    "Collapsed": ["  a b  ", "abcd", "abcde", "a    b c"],
    "Sku": ["AB-123", "ab-123", "AB-1234", "AB-12", " AB-123"],
    "Hex4": ["0A1F", "0A", "0a1f", "0A1F00", "ZZZZ"],
    "Year2000s": ["2000-01-01", "1999-12-31", "2100-01-01", "2099-12-31", "2024-02-30"],
    "Ints": ["1 2 3", "", "1 a", "  1   2 ", "2147483648", "+1"],
    "ShortPercents": ["1 2 3", "1 2 3 4", "101", ""],
    "IntOrDate": ["5", "2024-01-01", "x", "2024-02-30", "+5"],
    "SizeOrAuto": ["auto", "50", "Auto", "101"],
    # SAML's and XML Signature's own types.
    "KeyTypes": ["signing", "encryption", "both", ""],
    "anyURIList": ["urn:oasis:names:tc:SAML:2.0:protocol", "urn:a urn:b", ""],
}

# (type, text) -> why the two programs disagree on it. Each entry must
# disagree on every document that gives that type that text.
PLUS = "the library's integer converters refuse a leading '+' that XML Schema allows; the product reads it so"
SPACES = "the library's converters take no spaces around a value, which XML Schema collapses; the product reads it so"
INFINITY = ("--strict notes a finite text beyond the type's range, which the library reads as an infinity; "
            "xmllint accepts it as a double or float")
YEAR_ZERO = "XML Schema 1.0 (xmllint) has no year 0000; the library reads it, as XML Schema 1.1 does (1 BCE)"
KNOWN = {
    ("int", "+5"): PLUS, ("integer", "+5"): PLUS, ("short", "+1"): PLUS, ("Percent", "+5"): PLUS,
    ("Ints", "+1"): PLUS + " (a list item)",
    ("IntOrDate", "+5"): PLUS + " (the union's int member; its date member refuses it too)",
    ("boolean", " true "): SPACES, ("double", " 1 "): SPACES, ("float", " 1"): SPACES,
    ("boolean", "0"): "the library reads \"0\" as true, XML Schema as false: --strict fails the note",
    ("double", "1e400"): INFINITY, ("double", "-1e400"): INFINITY, ("float", "1e39"): INFINITY,
    ("date", "0000-01-01"): YEAR_ZERO, ("dateTime", "0000-01-01T00:00:00Z"): YEAR_ZERO,
    ("hexBinary", ""): "the library reads hexBinary into 32 bits and the empty text as 0, as it reads \"00\": a note",
    ("hexBinary", "0102030405"): "the library reads hexBinary into 32 bits and keeps the last 8 digits: a note",
    ("unsignedLong", "18446744073709551615"): "the library reads unsignedLong into 32 bits: wrapped, a note",
    ("Ints", "2147483648"): ("a list item goes through the library's int converter, which wraps it at 32 bits; "
                             "the notes of --strict see the whole list's result, not its items"),
    ("IntOrDate", "2024-02-30"): ("the union's date member goes through the library's date converter, which takes "
                                  "a day the month lacks; the notes of --strict see the union's result, not its "
                                  "members"),
}

FACETS_ATTRIBUTES = {
    "colour": ("Colour", "red"), "code": ("Code3", "abc"), "name": ("Name2to5", "ab"), "percent": ("Percent", "5"),
    "unit": ("OpenUnit", "0.5"), "price": ("Price", "1.25"), "collapsed": ("Collapsed", "ab"),
    "sku": ("Sku", "AB-123"), "hex": ("Hex4", "0A1F"), "day": ("Year2000s", "2024-01-01"),
    "ints": ("Ints", "1 2"), "percents": ("ShortPercents", "1 2"), "intOrDate": ("IntOrDate", "5"),
    "size": ("SizeOrAuto", "auto"), "boolean": ("boolean", "true"), "int": ("int", "1"), "short": ("short", "1"),
    "byte": ("byte", "1"), "unsignedShort": ("unsignedShort", "1"), "unsignedLong": ("unsignedLong", "1"),
    "integer": ("integer", "1"), "float": ("float", "1.5"), "double": ("double", "1.5"),
    "decimal": ("decimal", "1.5"), "date": ("date", "2024-01-01"), "time": ("time", "10:00:00"),
    "dateTime": ("dateTime", "2024-01-01T10:00:00Z"), "duration": ("duration", "PT1H"),
    "hexBinary": ("hexBinary", "0A"), "base64Binary": ("base64Binary", "AAAA"), "gYear": ("gYear", "2024"),
    "anyURI": ("anyURI", "urn:x"), "language": ("language", "en"), "NCName": ("NCName", "n"), "id": ("ID", "i1"),
    "string": ("string", "s"),
}


def facets_suite(facets_xsd):
    attributes = " ".join(f'{name}="${name}"' for name in FACETS_ATTRIBUTES)
    skeleton = ('<?xml version="1.0"?>\n<f:samples xmlns:f="urn:tavsd:test:facets">\n'
                f'  <f:sample {attributes}/>\n</f:samples>\n')
    slots = dict(FACETS_ATTRIBUTES)
    return {"name": "facets", "sdtool": [facets_xsd], "xmllint": facets_xsd, "skeletons": [(skeleton, slots)]}


MD = "urn:oasis:names:tc:SAML:2.0:metadata"
AS = "urn:oasis:names:tc:SAML:2.0:assertion"
PR = "urn:oasis:names:tc:SAML:2.0:protocol"
DS = "http://www.w3.org/2000/09/xmldsig#"
BINDING = "urn:oasis:names:tc:SAML:2.0:bindings:HTTP-Redirect"

METADATA = Template(f'''<?xml version="1.0"?>
<md:EntityDescriptor xmlns:md="{MD}" xmlns:ds="{DS}" entityID="$entityID" ID="$ID"
    validUntil="$validUntil" cacheDuration="$cacheDuration">
  <md:IDPSSODescriptor protocolSupportEnumeration="$protocols" WantAuthnRequestsSigned="$wantSigned"
      errorURL="$errorURL" cacheDuration="$idpCache">
    <md:KeyDescriptor use="$use"><ds:KeyInfo Id="$keyInfoId"><ds:KeyName>k</ds:KeyName></ds:KeyInfo></md:KeyDescriptor>
    <md:SingleSignOnService Binding="{BINDING}" Location="$location"/>
  </md:IDPSSODescriptor>
  <md:SPSSODescriptor protocolSupportEnumeration="{PR}" AuthnRequestsSigned="$requestsSigned"
      WantAssertionsSigned="$assertionsSigned" validUntil="$spValidUntil">
    <md:AssertionConsumerService Binding="{BINDING}" Location="https://sp.example.org/acs" index="$index"
        isDefault="$isDefault"/>
  </md:SPSSODescriptor>
</md:EntityDescriptor>
''')
METADATA_SLOTS = {
    "entityID": ("anyURI", "https://idp.example.org"), "ID": ("ID", "e1"),
    "validUntil": ("dateTime", "2030-01-01T00:00:00Z"), "cacheDuration": ("duration", "PT1H"),
    "protocols": ("anyURIList", PR), "wantSigned": ("boolean", "true"), "errorURL": ("anyURI", "https://x.org/e"),
    "idpCache": ("duration", "P1D"), "use": ("KeyTypes", "signing"), "keyInfoId": ("ID", "k1"),
    "location": ("anyURI", "https://idp.example.org/sso"), "requestsSigned": ("boolean", "false"),
    "assertionsSigned": ("boolean", "true"), "spValidUntil": ("dateTime", "2030-01-01T00:00:00Z"),
    "index": ("unsignedShort", "0"), "isDefault": ("boolean", "true"),
}

ASSERTION = Template(f'''<?xml version="1.0"?>
<saml:Assertion xmlns:saml="{AS}" ID="$ID" IssueInstant="$IssueInstant" Version="$Version">
  <saml:Issuer>https://idp.example.org</saml:Issuer>
  <saml:Subject>
    <saml:NameID>someone</saml:NameID>
    <saml:SubjectConfirmation Method="urn:oasis:names:tc:SAML:2.0:cm:bearer">
      <saml:SubjectConfirmationData NotOnOrAfter="$confirmUntil" Recipient="$recipient" InResponseTo="$inResponseTo"/>
    </saml:SubjectConfirmation>
  </saml:Subject>
  <saml:Conditions NotBefore="$NotBefore" NotOnOrAfter="$NotOnOrAfter"/>
  <saml:AuthnStatement AuthnInstant="$AuthnInstant" SessionNotOnOrAfter="$sessionUntil">
    <saml:AuthnContext><saml:AuthnContextClassRef>urn:x</saml:AuthnContextClassRef></saml:AuthnContext>
  </saml:AuthnStatement>
</saml:Assertion>
''')
ASSERTION_SLOTS = {
    "ID": ("ID", "a1"), "IssueInstant": ("dateTime", "2024-01-01T00:00:00Z"), "Version": ("string", "2.0"),
    "confirmUntil": ("dateTime", "2024-01-01T00:05:00Z"), "recipient": ("anyURI", "https://sp.example.org/acs"),
    "inResponseTo": ("NCName", "r1"), "NotBefore": ("dateTime", "2024-01-01T00:00:00Z"),
    "NotOnOrAfter": ("dateTime", "2024-01-01T01:00:00Z"), "AuthnInstant": ("dateTime", "2024-01-01T00:00:00Z"),
    "sessionUntil": ("dateTime", "2024-01-02T00:00:00Z"),
}

REQUEST = Template(f'''<?xml version="1.0"?>
<samlp:AuthnRequest xmlns:samlp="{PR}" xmlns:saml="{AS}" ID="$ID" Version="2.0" IssueInstant="$IssueInstant"
    ForceAuthn="$ForceAuthn" IsPassive="$IsPassive" AssertionConsumerServiceIndex="$acsIndex"
    AttributeConsumingServiceIndex="$attrIndex" Destination="$Destination">
  <saml:Issuer>https://sp.example.org</saml:Issuer>
  <samlp:NameIDPolicy AllowCreate="$AllowCreate"/>
</samlp:AuthnRequest>
''')
REQUEST_SLOTS = {
    "ID": ("ID", "q1"), "IssueInstant": ("dateTime", "2024-01-01T00:00:00Z"), "ForceAuthn": ("boolean", "false"),
    "IsPassive": ("boolean", "false"), "acsIndex": ("unsignedShort", "1"), "attrIndex": ("unsignedShort", "2"),
    "Destination": ("anyURI", "https://idp.example.org/sso"), "AllowCreate": ("boolean", "true"),
}


def saml_suite(work):
    # xmllint takes one schema: a driver that imports each namespace from
    # its installed file (the schemas' own imports name web addresses).
    # Each namespace before the schemas that import it, so that their web
    # addresses are never tried.
    imports = [("http://www.w3.org/XML/1998/namespace", f"{TOOLING}/xml.xsd"), (DS, SAML_FILES[3]),
               ("http://www.w3.org/2001/04/xmlenc#", SAML_FILES[4]), (AS, SAML_FILES[1]), (MD, SAML_FILES[0]),
               (PR, SAML_FILES[2])]
    driver = os.path.join(work, "saml-driver.xsd")
    with open(driver, "w") as out:
        out.write('<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:tavsd:test:driver">\n')
        for namespace, location in imports:
            out.write(f'  <xs:import namespace="{namespace}" schemaLocation="{location}"/>\n')
        out.write('</xs:schema>\n')
    skeletons = [(METADATA.template, METADATA_SLOTS), (ASSERTION.template, ASSERTION_SLOTS),
                 (REQUEST.template, REQUEST_SLOTS)]
    return {"name": "saml", "sdtool": SAML_FILES, "xmllint": driver, "skeletons": skeletons}


def generate(suite, work):
    """One document per (skeleton, slot, form): [(path, type, slot, text)]."""
    folder = os.path.join(work, suite["name"])
    os.makedirs(folder, exist_ok=True)
    documents = []
    for k, (skeleton, slots) in enumerate(suite["skeletons"]):
        template = Template(skeleton)
        defaults = {slot: default for slot, (_, default) in slots.items()}
        path = os.path.join(folder, f"s{k}-base.xml")
        with open(path, "w") as out:
            out.write(template.substitute(defaults))
        documents.append((path, None, None, None))
        for slot, (kind, _) in slots.items():
            for n, text in enumerate(FORMS[kind]):
                values = dict(defaults)
                values[slot] = text.replace("&", "&amp;").replace('"', "&quot;")
                path = os.path.join(folder, f"s{k}-{slot}-{n}.xml")
                with open(path, "w") as out:
                    out.write(template.substitute(values))
                documents.append((path, kind, slot, text))
    return documents


def xmllint_verdicts(schema, paths):
    run = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", schema] + paths, capture_output=True,
                         text=True)
    failed, problems = {}, []
    for line in run.stderr.splitlines():
        if line.endswith(" validates"):
            failed[line[:-len(" validates")]] = False
        elif line.endswith(" fails to validate"):
            failed[line[:-len(" fails to validate")]] = True
        elif "Schemas validity error" in line and "attribute '" not in line:
            problems.append("xmllint: not an attribute-value verdict: " + line)
    if len(failed) != len(paths):
        problems.append(f"xmllint answered for {len(failed)} of {len(paths)} documents:\n" + run.stderr[-2000:])
    return failed, problems


def sdtool_verdicts(sdtool, schemas, paths):
    args = [sdtool, "--json", "check", "--strict"]
    for schema in schemas:
        args += ["--schema", schema]
    run = subprocess.run(args + paths, capture_output=True, text=True)
    failed = {path: False for path in paths}
    problems = []
    for line in run.stdout.splitlines():
        record = json.loads(line)
        if "file" not in record:
            continue
        if record["kind"] == "failure":
            failed[record["file"]] = True
        elif record["kind"] == "warning":
            problems.append("sdtool: a name the schema lacks: " + line)
    if run.returncode not in (0, 1):
        problems.append(f"sdtool exited {run.returncode}: {run.stderr[-2000:]}")
    return failed, problems


def run_suite(sdtool, suite, work):
    documents = generate(suite, work)
    paths = [d[0] for d in documents]
    theirs, problems = xmllint_verdicts(suite["xmllint"], paths)
    ours, more = sdtool_verdicts(sdtool, suite["sdtool"], paths)
    problems += more
    disagreements = {}
    for path, kind, slot, text in documents:
        if path not in theirs:
            continue
        if kind is None:
            if theirs[path] or ours[path]:
                problems.append(f"{suite['name']}: the skeleton {path} is not valid to both "
                                f"(xmllint {theirs[path]}, sdtool {ours[path]})")
            continue
        if theirs[path] != ours[path]:
            disagreements.setdefault((kind, text), []).append((slot, theirs[path], ours[path]))
    agreed = sum(1 for d in documents if d[0] in theirs and d[1] and theirs[d[0]] == ours[d[0]])
    print(f"{suite['name']}: {len(documents)} documents, {agreed} verdicts agree, "
          f"{sum(len(v) for v in disagreements.values())} disagree")
    return disagreements, problems, {(d[1], d[3]) for d in documents if d[1]}


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    sdtool, facets_xsd = sys.argv[1], sys.argv[2]
    if shutil.which("xmllint") is None:
        print("skipped: xmllint is not installed (Debian libxml2-utils)")
        return 77
    work = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="xsd-differential-")
    os.makedirs(work, exist_ok=True)
    suites = [facets_suite(facets_xsd)]
    saml_present = all(os.path.isfile(f) for f in SAML_FILES)
    if saml_present:
        suites.append(saml_suite(work))
    disagreements, problems, seen = {}, [], set()
    for suite in suites:
        d, p, s = run_suite(sdtool, suite, work)
        for key, value in d.items():
            disagreements.setdefault(key, []).extend((suite["name"],) + v for v in value)
        problems += p
        seen |= s
    for (kind, text), where in sorted(disagreements.items()):
        listed = KNOWN.get((kind, text))
        verdicts = ", ".join(f"{s}:{slot} xmllint {'fails' if t else 'passes'}, sdtool {'fails' if o else 'passes'}"
                             for s, slot, t, o in where)
        if listed:
            print(f"  listed: {kind} {json.dumps(text)}: {listed}")
        else:
            problems.append(f"not listed: {kind} {json.dumps(text)}: {verdicts}")
    for key, reason in KNOWN.items():
        if key in seen and key not in disagreements:
            problems.append(f"listed but agreed: {key[0]} {json.dumps(key[1])} ({reason})")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    if not saml_present:
        print("skipped: the SAML suite needs opensaml-schemas and xmltooling-schemas; the facets suite agreed")
        return 77
    shutil.rmtree(work, ignore_errors=True) if len(sys.argv) <= 3 else None
    return 0


if __name__ == "__main__":
    sys.exit(main())
