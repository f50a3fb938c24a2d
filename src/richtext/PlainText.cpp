#include "richtext/PlainText.h"

#include "base/Cp1251.h"
#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RichTextTexts.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool hasBom(const QByteArray& bytes)
{
    return bytes.startsWith(kBom);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Returns 1 for valid with a multi-byte sequence, 0 for pure ASCII, -1 for invalid.
int utf8Kind(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const auto* end = p + bytes.size();
    bool multiByte = false;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        uchar lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return -1;
        }
        if (end - p <= more)
            return -1;
        if (p[1] < lo || p[1] > hi)
            return -1;
        for (int k = 2; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return -1;
        }
        p += more + 1;
        multiByte = true;
    }
    return multiByte ? 1 : 0;
}

} // namespace

namespace PlainText {

bool isUtf8(const QByteArray& bytes)
{
    return hasBom(bytes) || utf8Kind(bytes) == 1;
}

QString decode(const QByteArray& bytes)
{
    if (hasBom(bytes))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (utf8Kind(bytes) == 1)
        return QString::fromUtf8(bytes);
    return Cp1251::decode(bytes);
}

void read(const QByteArray& bytes, QTextDocument& doc)
{
    QString text = decode(bytes);
    // One separator for all three line-end conventions, so that a lone CR
    // (old Mac files) cannot hide two questions in one paragraph.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    doc.clear(); // setPlainText alone keeps the old pictures as resources
    // Plain text names no font: it is shown and saved in the editor's.
    doc.setDefaultFont(RichText::baseFont());
    doc.setPlainText(text);
    doc.clearUndoRedoStacks();
    doc.setModified(false);
}

QByteArray write(const QTextDocument& doc, Loss* loss)
{
    QByteArray out;
    out.reserve(doc.characterCount() + doc.blockCount());
    Loss lost;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block != doc.begin())
            out.append("\r\n");
        QString text = block.text();
        // A list item's label is no part of its text, yet it is what the
        // reader of the file sees in front of it.
        if (const QTextList* list = block.textList())
            text.prepend(ListLabel::of(block) + ListLabel::follow(list->format()));
        // A picture or object has no plain-text form: it is counted as lost.
        lost.objects += int(text.count(QChar::ObjectReplacementCharacter));
        // So has a footnote, kept on its mark.
        int lastNote = -1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int format = fragment.charFormatIndex();
            if (!fragment.charFormat().hasProperty(RichText::FootnoteRtf)) {
                lastNote = -1;
            } else if (format != lastNote) {
                ++lost.objects;
                lastNote = format;
            }
        }
        text.remove(QChar::ObjectReplacementCharacter);
        text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
        out.append(Cp1251::encode(text, &lost.characters));
    }
    // Headers and footers are not shown, and would be lost all the same;
    // formula settings, which every Word document carries, matter only to
    // formulas, and those are counted already.
    for (const QByteArray& group : RichText::keptPreamble(doc)) {
        if (!group.startsWith("{\\*\\mmathPr") && !group.startsWith("{\\mmathPr"))
            ++lost.objects;
    }
    // So are the headers and footers of later sections.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!RichText::endsSection(block))
            continue;
        const QByteArrayList entries =
            block.blockFormat().property(RichText::SectionBreak).value<QByteArrayList>();
        for (const QByteArray& entry : entries)
            lost.objects += entry.startsWith('{') ? 1 : 0;
    }
    if (loss)
        *loss = lost;
    return out;
}

} // namespace PlainText

static QString lossMessage(const QString& path, const PlainText::Loss& loss)
{
    const QString file = QDir::toNativeSeparators(path);
    if (!loss.characters.isEmpty())
        return RichTextTexts::plainTextLosesCharacters.arg(file, loss.characters);
    return RichTextTexts::plainTextLosesPictures.arg(file, QString::number(loss.objects));
}

PlainTextLossError::PlainTextLossError(const QString& path, PlainText::Loss loss)
    : VarnoqError(lossMessage(path, loss)), m_loss(std::move(loss))
{
}
