/*
 * Carries an RTF file's information group through a load and a save. The comment is decoded to
 * text and the other entries are kept as raw bytes; in between, both live as dynamic properties on
 * the QTextDocument. DocumentFile runs readComment and readKeptEntries over the same bytes when it
 * loads RTF, and infoGroup joins the two values into one group again. The comment must stay out of
 * the kept entries, or it would be written twice.
 */
#include "richtext/DocumentInfo.h"

#include "base/Cp1251.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfTokenizer.h"

#include <QTextDocument>
#include <QVariant>

namespace DocumentInfo {

namespace {

const char* const commentProperty = "varnoqDocumentComment";
const char* const entriesProperty = "varnoqDocumentInfoEntries";

// A comment longer than this is no comment of ours; it is read cut.
constexpr qsizetype maxCommentLength = 1 << 20;

} // namespace

QString comment(const QTextDocument& doc)
{
    return doc.property(commentProperty).toString();
}

void setComment(QTextDocument& doc, const QString& text)
{
    // An invalid QVariant removes a dynamic property, so an empty comment leaves nothing behind
    // and reads back as an empty string.
    doc.setProperty(commentProperty, text.isEmpty() ? QVariant() : QVariant(text));
}

QByteArray keptEntries(const QTextDocument& doc)
{
    return doc.property(entriesProperty).toByteArray();
}

void setKeptEntries(QTextDocument& doc, const QByteArray& entries)
{
    doc.setProperty(entriesProperty, entries.isEmpty() ? QVariant() : QVariant(entries));
}

void clear(QTextDocument& doc)
{
    setComment(doc, QString());
    setKeptEntries(doc, QByteArray());
}

namespace {

// Where the group that opens at `open` ends (after its '}'), or -1 when the
// file ends first. Escaped braces and backslashes do not count.
qsizetype groupEnd(const QByteArray& rtf, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '\\') {
            // Steps over the escaped character: in "{a\}b}" the brace at index 3 is passed by and
            // the result is 6, just after the real end.
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

bool isWordAt(const QByteArray& rtf, qsizetype at, const char* word)
{
    const qsizetype length = qsizetype(qstrlen(word));
    if (rtf.mid(at, length) != word)
        return false;
    // A letter right after the word means a longer control word, so "\pard" does not match "\par".
    // The end of the data counts as a delimiter.
    const char next = at + length < rtf.size() ? rtf.at(at + length) : ' ';
    return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
}

} // namespace

// Copies sub-groups byte for byte, without decoding them. Inside the RTF group, "{\info{\title
// A}{\doccomm B}}" yields "{\title A}"; anything directly in the information group but outside a
// sub-group is not kept.
QByteArray readKeptEntries(const QByteArray& rtf)
{
    // The information group belongs to the file's header: it is looked for
    // at depth 1 only, and not past the first paragraph mark of the body.
    const qsizetype start = rtf.indexOf("{\\rtf");
    if (start < 0)
        return {};
    int depth = 0;
    for (qsizetype i = start; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '\\') {
            if (depth == 1 && (isWordAt(rtf, i, "\\par") || isWordAt(rtf, i, "\\pard")))
                return {};
            ++i;
        } else if (c == '}') {
            if (--depth <= 0)
                return {};
        } else if (c == '{') {
            if (++depth == 2 && isWordAt(rtf, i + 1, "\\info")) {
                const qsizetype end = groupEnd(rtf, i);
                if (end < 0)
                    return {};
                QByteArray kept;
                // Its own groups, but the comment, which is written from the
                // document's property.
                qsizetype j = i + 1;
                // The byte at end - 1 is the information group's own closing brace, so the loop
                // stops before it and a sub-group may not reach past it.
                while (j < end - 1) {
                    if (rtf.at(j) == '{') {
                        const qsizetype sub = groupEnd(rtf, j);
                        if (sub < 0 || sub > end - 1)
                            break;
                        // In a group that starts with "\*", the word to test begins at the second
                        // backslash, three bytes after the brace; otherwise it begins right after
                        // the brace.
                        const qsizetype word =
                            rtf.at(j + 1) == '\\' && rtf.mid(j + 1, 3) == "\\*\\" ? j + 3 : j + 1;
                        if (!isWordAt(rtf, word, "\\doccomm"))
                            kept += rtf.mid(j, sub - j);
                        j = sub;
                    } else {
                        // An escape takes two bytes, so an escaped brace is not mistaken for the
                        // start of a sub-group.
                        j += rtf.at(j) == '\\' ? 2 : 1;
                    }
                }
                return kept;
            }
        }
    }
    return {};
}

// Walks the tokens with two depth markers, where 0 means outside that group. In
// "{\rtf1{\info{\doccomm x}}}" the information group sets 2 and the comment 3, and only at a depth
// of 3 or more is text collected. A file that ends early returns what was collected so far.
QString readComment(const QByteArray& rtf)
{
    const qsizetype start = rtf.indexOf("{\\rtf");
    if (start < 0)
        return {};
    RtfTokenizer tokens(rtf.constData() + start, rtf.size() - start);
    RtfCodepages::Tables tables;
    // Bytes are decoded as code page 1251 until the header names another single-byte page; a
    // multi-byte page leaves the table unchanged.
    const RtfCodepages::Tables::Table* table = &tables.get(1251);
    int depth = 0;
    int infoDepth = 0;    // depth of the \info group while inside it
    int commentDepth = 0; // depth of the \doccomm group while inside it
    int uc = 1;
    int skip = 0; // bytes to drop after \uN
    QString text;
    const auto add = [&](QChar ch) {
        if (text.size() < maxCommentLength)
            text += ch;
    };
    for (;;) {
        const RtfTokenizer::Token t = tokens.next();
        switch (t.type) {
        case RtfTokenizer::Type::End:
            return text;
        case RtfTokenizer::Type::GroupOpen:
            ++depth;
            break;
        case RtfTokenizer::Type::GroupClose:
            // The markers are compared before depth is lowered, because they hold the depth inside
            // the group. Groups nested in the comment are deeper and do not end it.
            if (depth == commentDepth)
                commentDepth = 0;
            if (depth == infoDepth)
                return text; // one information group per file
            if (--depth <= 0)
                return text;
            break;
        case RtfTokenizer::Type::Word:
            if (commentDepth != 0) {
                if (t.is("u")) {
                    add(QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param)));
                    skip = uc;
                } else if (t.is("uc")) {
                    uc = qBound(0, t.param, 10);
                } else if (t.is("tab")) {
                    add(QLatin1Char('\t'));
                } else if (t.is("line") || t.is("par")) {
                    add(QLatin1Char('\n'));
                }
                break;
            }
            if (depth == 1) {
                if (t.is("ansicpg") && !RtfCodepages::isMultiByte(t.param))
                    table = &tables.get(t.param);
                else if (t.is("uc"))
                    uc = qBound(0, t.param, 10);
                else if (t.is("par") || t.is("pard") || t.is("sectd"))
                    return text; // the body begins: there is no information group
            } else if (t.is("info") && infoDepth == 0) {
                infoDepth = depth;
            } else if (t.is("doccomm") && infoDepth != 0 && depth == infoDepth + 1) {
                commentDepth = depth;
            }
            break;
        case RtfTokenizer::Type::Symbol:
            if (commentDepth != 0) {
                // An escaped symbol or a hex byte counts as one fallback character, just like a
                // plain byte of text.
                if (skip > 0)
                    --skip;
                else if (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}')
                    add(QLatin1Char(t.symbol));
                else if (t.symbol == '~')
                    add(QChar(0x00A0));
            }
            break;
        case RtfTokenizer::Type::Hex:
            if (commentDepth != 0) {
                if (skip > 0)
                    --skip;
                else
                    add((*table)[t.byte]);
            }
            break;
        case RtfTokenizer::Type::Text:
            if (commentDepth != 0) {
                for (qsizetype i = 0; i < t.textLength; ++i) {
                    if (skip > 0)
                        --skip;
                    else
                        add((*table)[uchar(t.text[i])]);
                }
            } else if (depth == 1) {
                for (qsizetype i = 0; i < t.textLength; ++i) {
                    // Blanks between header groups are tolerated; any other text at depth 1 means
                    // the body has begun and no information group will follow.
                    if (t.text[i] != ' ' && t.text[i] != '\t')
                        return text; // body text
                }
            }
            break;
        case RtfTokenizer::Type::Binary:
            break;
        }
    }
}

// Returns nothing when there is nothing to store, so no empty group is written. The kept entries
// go in unchanged and must have balanced braces, as those from readKeptEntries do.
QByteArray infoGroup(const QString& comment, const QByteArray& keptEntries)
{
    if (comment.isEmpty() && keptEntries.isEmpty())
        return {};
    QByteArray out("{\\info");
    out += keptEntries;
    if (comment.isEmpty())
        return out + "}\r\n";
    static const char hex[] = "0123456789abcdef";
    out += "{\\doccomm ";
    for (const QChar ch : comment) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            // The trailing space ends the control word and is not part of the text; readComment
            // turns \line back into a newline.
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (const int byte = Cp1251::fromUnicode(u); byte >= 0x80) {
            // Two hex digits of the 1251 byte: the Cyrillic letter U+0416 is 0xC6 and becomes
            // \'c6.
            out += "\\'";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    out += "}}\r\n";
    return out;
}

} // namespace DocumentInfo
