/*
 * Builds minimal Word and OpenDocument text packages in memory from XML fragments. A fragment is
 * first wrapped into a whole document by wordBody or odtContent, then docx or odt adds the parts a
 * reader needs to find it, and zip packs the list. The list stays open in between, so a test can
 * append or change parts before packing.
 */
#pragma once

#include "richtext/package/ZipPackage.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Small .docx and .odt packages written in the tests, laid out as Word and
// LibreOffice lay theirs out.
namespace HandMade {

using Parts = QList<QPair<QString, QByteArray>>;

// Parts are written in list order and names are passed on unchecked, so a test can pack two that
// differ only in case.
inline QByteArray zip(const Parts& parts)
{
    ZipWriter writer;
    for (const auto& part : parts)
        writer.add(part.first, part.second);
    return writer.finish();
}

// The body is pasted in unescaped: it must be well-formed XML and may use only the w prefix, the
// one declared here.
inline QByteArray wordBody(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>" +
           body + "</w:body></w:document>";
}

// The reader's way to the text: the relationship in _rels/.rels points to word/document.xml, and
// the content types name that part as the main document.
inline Parts docx(const QByteArray& document)
{
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", document}};
}

// content.xml with its font declarations and automatic styles before the text.
inline QByteArray odtContent(const QByteArray& text, const QByteArray& fonts = QByteArray(),
                             const QByteArray& styles = QByteArray())
{
    // Fragments go in as they are and may use only the prefixes declared here. Left out, fonts and
    // styles give empty elements.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "office:version=\"1.3\"><office:font-face-decls>" +
           fonts + "</office:font-face-decls><office:automatic-styles>" + styles +
           "</office:automatic-styles><office:body><office:text>" + text +
           "</office:text></office:body></office:document-content>";
}

inline Parts odt(const QByteArray& content)
{
    // OpenDocument wants mimetype as the first entry of the archive, so it must stay first in the
    // list.
    return {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}};
}

} // namespace HandMade
