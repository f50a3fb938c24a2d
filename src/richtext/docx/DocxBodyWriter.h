#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextListFormat>
#include <vector>

class QTextDocument;

// The body of word/document.xml written from a document: paragraphs with
// their formats, lists, tables, pictures, formulas (as m:oMath) and note
// references, with what they need outside the body collected on the way.
namespace DocxBodyWriter {

struct Picture
{
    QString part; // word/media/...
    QByteArray bytes;
    QString relId;
};

struct Result
{
    QString body;
    std::vector<Picture> pictures;      // new media parts
    std::vector<QTextListFormat> lists; // new lists, numIds 9000, 9001...
    std::vector<std::pair<QString, QStringList>> notes; // new notes: id, paragraphs
};

// `existingImages`: the package's picture parts by their relationship ids
// (part -> id), reused for pictures read from them. With `keepIds`, lists
// and notes read from the package keep their ids there.
Result write(const QTextDocument& doc, const QHash<QString, QString>& existingImages, bool keepIds);

// w:abstractNum and w:num elements for new lists, numbered as Result says.
QString numberingXml(const std::vector<QTextListFormat>& lists);
// w:footnote elements for new notes.
QString notesXml(const std::vector<std::pair<QString, QStringList>>& notes);

} // namespace DocxBodyWriter
