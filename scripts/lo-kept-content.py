#!/usr/bin/env python3
"""What LibreOffice read from a document besides its body text, from the flat
ODT (.fodt) it saved: formulas (as formula objects, by their StarMath text or
else their MathML text), header and footer texts, and footnote and endnote
texts; and the document's structure as counts: tables (nested ones too) and
their cells, cells merged away, page styles the text switches to (sections)
and headers and footers with text. One line per item, sorted, so that two
readings of the same content compare equal whatever names LibreOffice made up
for its page styles. Numbers in headers and footers are page fields
LibreOffice fills in from its own layout of the pages, so they read as "#".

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
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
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
    return sorted(found) + structure(root)


def count(root, ns, tag):
    return sum(1 for _ in root.iter("{%s}%s" % (NS[ns], tag)))


def structure(root):
    """Tables, cells, sections, headers and footers, counted."""
    body = root.find(".//{%s}text" % NS["office"])
    styles = {}
    for style in root.iter("{%s}style" % NS["style"]):
        styles[style.get("{%s}name" % NS["style"])] = style
    # A paragraph or table whose style names a page style starts a section
    # (the document's first paragraph may name the first page style).
    starts = 0
    for element in body.iter():
        name = element.get("{%s}style-name" % NS["text"]) or element.get(
            "{%s}style-name" % NS["table"])
        style = styles.get(name)
        if style is not None and style.get("{%s}master-page-name" % NS["style"]):
            starts += 1
    headers = 0
    for page in root.iter("{%s}master-page" % NS["style"]):
        for part in page:
            if part.tag.split("}")[1].startswith(("header", "footer")) and text_of(part):
                headers += 1
    return [
        "count: tables %d" % count(body, "table", "table"),
        "count: table cells %d" % count(body, "table", "table-cell"),
        "count: cells merged away %d" % count(body, "table", "covered-table-cell"),
        "count: page styles started %d" % starts,
        "count: text sections %d" % count(body, "text", "section"),
        "count: headers and footers with text %d" % headers,
    ]


if __name__ == "__main__":
    for line in items(sys.argv[1]):
        print(line)
