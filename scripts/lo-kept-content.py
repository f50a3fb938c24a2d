#!/usr/bin/env python3
"""What LibreOffice read from a document besides its body text, from the flat
ODT (.fodt) it saved: formulas (as formula objects, by their StarMath text or
else their MathML text), header and footer texts, and footnote and endnote
texts. One line per item, sorted, so that two readings of the same content
compare equal whatever page styles LibreOffice made up for them. Numbers in
headers and footers are page fields LibreOffice fills in from its own layout
of the pages, so they read as "#".

    lo-kept-content.py FILE.fodt
"""
import re
import sys
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
}
MATHML = "http://www.w3.org/1998/Math/MathML"


def text_of(element):
    return re.sub(r"\s+", " ", "".join(element.itertext())).strip()


def items(path):
    root = ET.parse(path).getroot()
    found = set()
    for obj in root.iter("{%s}object" % NS["draw"]):
        math = obj.find(".//{%s}math" % MATHML)
        if math is None:
            continue
        note = math.find(".//{%s}annotation" % MATHML)
        shown = note.text.strip() if note is not None and note.text else text_of(math)
        found.add("formula: " + re.sub(r"\s+", " ", shown))
    for kind in ("header", "header-left", "header-first", "footer", "footer-left", "footer-first"):
        for part in root.iter("{%s}%s" % (NS["style"], kind)):
            text = re.sub(r"\d+", "#", text_of(part))
            if text:
                found.add("%s: %s" % (kind.split("-")[0], text))
    for note in root.iter("{%s}note" % NS["text"]):
        body = note.find("text:note-body", NS)
        cls = note.get("{%s}note-class" % NS["text"], "footnote")
        if body is not None:
            found.add("%s: %s" % (cls, text_of(body)))
    return sorted(found)


if __name__ == "__main__":
    for line in items(sys.argv[1]):
        print(line)
