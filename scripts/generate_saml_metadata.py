#!/usr/bin/env python3
"""Writes a SAML 2.0 metadata document of about SIZE megabytes (default 100),
shaped like a federation's aggregate: an EntitiesDescriptor of identity and
service providers, each with a signing certificate, endpoints, an
organisation and a contact, and the typed attributes of metadata (dateTime,
duration, boolean, unsignedShort, anyURI lists, IDs) on them. Beside it, a
driver schema for `xmllint --schema`, which takes one schema file: it
imports each namespace from its installed Debian file (the SAML schemas
import XML Signature by a web address).

Deterministic: the same size gives the same file.

  scripts/generate_saml_metadata.py OUTPUT_FOLDER [SIZE_MB]
"""
import base64
import os
import random
import sys

MD = "urn:oasis:names:tc:SAML:2.0:metadata"
DS = "http://www.w3.org/2000/09/xmldsig#"
PROTOCOL = "urn:oasis:names:tc:SAML:2.0:protocol"
BINDINGS = ["urn:oasis:names:tc:SAML:2.0:bindings:HTTP-Redirect", "urn:oasis:names:tc:SAML:2.0:bindings:HTTP-POST",
            "urn:oasis:names:tc:SAML:2.0:bindings:SOAP"]
SAML = "/usr/share/xml/opensaml"
TOOLING = "/usr/share/xml/xmltooling"
# Imported before the schemas that import them, so that their web addresses
# are never tried.
IMPORTS = [("http://www.w3.org/XML/1998/namespace", f"{TOOLING}/xml.xsd"),
           (DS, f"{TOOLING}/xmldsig-core-schema.xsd"),
           ("http://www.w3.org/2001/04/xmlenc#", f"{TOOLING}/xenc-schema.xsd"),
           ("urn:oasis:names:tc:SAML:2.0:assertion", f"{SAML}/saml-schema-assertion-2.0.xsd"),
           (MD, f"{SAML}/saml-schema-metadata-2.0.xsd")]


def entity(rng, n):
    host = f"https://{'idp' if n % 3 == 0 else 'sp'}{n}.example.org"
    certificate = base64.b64encode(rng.randbytes(600)).decode()
    lines = "\n".join(certificate[i:i + 64] for i in range(0, len(certificate), 64))
    day = rng.randint(1, 28)
    key = (f'    <md:KeyDescriptor use="signing"><ds:KeyInfo><ds:X509Data><ds:X509Certificate>\n{lines}\n'
           f'</ds:X509Certificate></ds:X509Data></ds:KeyInfo></md:KeyDescriptor>\n')
    if n % 3 == 0:
        role = (f'  <md:IDPSSODescriptor protocolSupportEnumeration="{PROTOCOL}" '
                f'WantAuthnRequestsSigned="{rng.choice(["true", "false"])}" cacheDuration="PT{rng.randint(1, 48)}H">\n'
                + key +
                f'    <md:SingleLogoutService Binding="{BINDINGS[0]}" Location="{host}/slo"/>\n'
                f'    <md:NameIDFormat>urn:oasis:names:tc:SAML:2.0:nameid-format:persistent</md:NameIDFormat>\n'
                f'    <md:SingleSignOnService Binding="{BINDINGS[0]}" Location="{host}/sso/redirect"/>\n'
                f'    <md:SingleSignOnService Binding="{BINDINGS[1]}" Location="{host}/sso/post"/>\n'
                '  </md:IDPSSODescriptor>\n')
    else:
        role = (f'  <md:SPSSODescriptor protocolSupportEnumeration="{PROTOCOL}" AuthnRequestsSigned="true" '
                f'WantAssertionsSigned="{rng.choice(["true", "false"])}">\n' + key +
                f'    <md:AssertionConsumerService Binding="{BINDINGS[1]}" Location="{host}/acs/post" index="0" '
                'isDefault="true"/>\n'
                f'    <md:AssertionConsumerService Binding="{BINDINGS[2]}" Location="{host}/acs/soap" '
                f'index="{rng.randint(1, 65535)}"/>\n'
                '  </md:SPSSODescriptor>\n')
    return (f'<md:EntityDescriptor entityID="{host}/metadata" ID="e{n}" '
            f'validUntil="2030-{rng.randint(1, 12):02d}-{day:02d}T{rng.randint(0, 23):02d}:00:00Z">\n' + role +
            f'  <md:Organization><md:OrganizationName xml:lang="en">Org {n}</md:OrganizationName>'
            f'<md:OrganizationDisplayName xml:lang="en">Organisation {n}</md:OrganizationDisplayName>'
            f'<md:OrganizationURL xml:lang="en">{host}/</md:OrganizationURL></md:Organization>\n'
            f'  <md:ContactPerson contactType="technical"><md:EmailAddress>mailto:admin@{n}.example.org'
            '</md:EmailAddress></md:ContactPerson>\n'
            '</md:EntityDescriptor>\n')


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    size = int(float(sys.argv[2]) * 1e6) if len(sys.argv) > 2 else 100_000_000
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(19)
    with open(os.path.join(folder, "metadata.xml"), "w") as out:
        out.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<md:EntitiesDescriptor xmlns:md="{MD}" '
                  f'xmlns:ds="{DS}" Name="urn:example:federation" validUntil="2030-01-01T00:00:00Z" '
                  'cacheDuration="PT6H">\n')
        written, n = 0, 0
        while written < size:
            text = entity(rng, n)
            out.write(text)
            written += len(text)
            n += 1
        out.write('</md:EntitiesDescriptor>\n')
    with open(os.path.join(folder, "saml-driver.xsd"), "w") as out:
        out.write('<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:tavsd:bench:driver">\n')
        for namespace, location in IMPORTS:
            out.write(f'  <xs:import namespace="{namespace}" schemaLocation="{location}"/>\n')
        out.write('</xs:schema>\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
