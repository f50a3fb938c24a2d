#pragma once

#include "base/Errors.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Question files as plain text. Files made on Windows are Windows-1251; files
// made on Linux are UTF-8, and we recognise those so they do not turn into
// mojibake. What we write is always Windows-1251 with CR LF, as the Windows
// program reads it.
namespace PlainText {

// A UTF-8 byte-order mark, or valid UTF-8 with at least one multi-byte
// sequence. Pure ASCII is not "UTF-8" here: it reads the same either way.
bool isUtf8(const QByteArray& bytes);
QString decode(const QByteArray& bytes);

// Replaces the document's content and resources, with undo history cleared
// and the modified mark off; CR LF, LF and CR each end a paragraph.
void read(const QByteArray& bytes, QTextDocument& doc);

// What a plain-text copy of a document cannot keep.
struct Loss
{
    QString characters; // without a Windows-1251 byte, each once, in order of appearance
    int objects = 0;    // pictures and embedded objects
    bool isEmpty() const { return characters.isEmpty() && objects == 0; }
};

// The paragraphs in Windows-1251 joined by CR LF (a line break inside a
// paragraph becomes CR LF too). Characters without a byte become '?' and
// pictures and objects are left out; *loss tells which.
QByteArray write(const QTextDocument& doc, Loss* loss = nullptr);

} // namespace PlainText

// Saving as plain text would lose part of the document, so nothing was saved;
// the caller may offer rich text instead.
class PlainTextLossError : public VarnoqError
{
public:
    PlainTextLossError(const QString& path, PlainText::Loss loss);
    const PlainText::Loss& loss() const { return m_loss; }

private:
    PlainText::Loss m_loss;
};
