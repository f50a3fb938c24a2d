#!/usr/bin/env python3
"""Compares what LibreOffice read from two documents (its flat .fodt output):
body paragraph texts, tables, list items, pictures, formulas and notes."""
import sys
import xml.etree.ElementTree as ET

NS = {
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "math": "http://www.w3.org/1998/Math/MathML",
}
T = "{%s}" % NS["text"]


def text_of(element):
    """A paragraph's text without its notes' bodies, spaces as LibreOffice counts them."""
    out = [element.text or ""]
    for child in element:
        tag = child.tag
        if tag == T + "note":
            citation = child.find("text:note-citation", NS)
            out.append("[note]")
        elif tag == T + "s":
            out.append(" " * int(child.get(T + "c", "1")))
        elif tag == T + "tab":
            out.append("\t")
        elif tag == T + "line-break":
            out.append("\n")
        elif tag == "{%s}frame" % NS["draw"]:
            out.append("[object]")
        else:
            out.append(text_of(child))
        out.append(child.tail or "")
    return "".join(out)


def summary(path):
    root = ET.parse(path).getroot()
    body = root.find("office:body/office:text", NS)
    paragraphs = []
    for p in body.iter():
        if p.tag in (T + "p", T + "h"):
            paragraphs.append(text_of(p).strip())
    # Note bodies are paragraphs too; they are compared as part of the notes.
    notes = ["".join(n.find("text:note-body", NS).itertext()).strip() for n in body.iter(T + "note")]
    note_texts = set(notes)
    paragraphs = [p for p in paragraphs if p not in note_texts]
    return {
        "paragraphs": paragraphs,
        "tables": len(body.findall(".//table:table", NS)),
        # Items that hold a paragraph: nested levels wrap items around items.
        "list items": len([i for i in body.iter(T + "list-item") if i.find("text:p", NS) is not None
                           or i.find("text:h", NS) is not None]),
        "pictures": len(body.findall(".//draw:image", NS)) - len(body.findall(".//draw:frame/draw:object/../draw:image", NS)),
        "formulas": len(body.findall(".//math:math", NS)),
        "notes": notes,
    }


a, b = summary(sys.argv[1]), summary(sys.argv[2])
same = True
for key in a:
    if a[key] != b[key]:
        same = False
        print(f"  {key}: original {a[key]!r}\n  {' ' * len(key)}  copy     {b[key]!r}")
sys.exit(0 if same else 1)
