#pragma once

#include <QByteArray>

class QTextDocument;

// Reads RTF as Word, WordPad and LibreOffice write it into a QTextDocument
// laid out as a holder: one block per paragraph (a table row is one block with
// its cells separated by tabs), pictures and kept objects as one character
// each (see RichTextFormat.h).
//
// Damaged or hostile input is read as far as it makes sense: the reader never
// throws, keeps what it could read, and bounds nesting, picture sizes and
// \bin lengths so that no input makes it crash, hang or allocate without limit.
class RtfReader
{
public:
    // The file starts with "{\rtf" (after white space or a byte-order mark).
    static bool looksLikeRtf(const QByteArray& data);

    // Replaces the document's content (and its resources) with the RTF, with
    // undo history cleared and the modified mark off.
    static void read(const QByteArray& rtf, QTextDocument& doc);

    // Groups nested deeper than this are read as part of their parent.
    static constexpr int maxDepth = 512;
};
