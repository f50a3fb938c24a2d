#include "richtext/rtf/RtfWriter.h"

#include "base/Cp1251.h"
#include "base/SaveFile.h"
#include "richtext/DocumentInfo.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfListWriter.h"
#include "richtext/rtf/RtfOutput.h"
#include "richtext/rtf/RtfPictureWriter.h"
#include "richtext/rtf/RtfSections.h"
#include "richtext/rtf/RtfTableRows.h"
#include "richtext/rtf/RtfWriterSupport.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QtEndian>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using RichText::PictureKind;
using namespace RtfWriterSupport;
using Output = RtfOutput;

struct CharState
{
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int underline = 0;
    int vertical = 0; // 0 on the line, 1 superscript, 2 subscript
    int color = 0;    // colour table index; 0 is "automatic"
    int highlight = 0;
    bool note = false; // a footnote's mark: the note goes in its place
};

struct ParaState
{
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int li = 0;
    int ri = 0;
    int fi = 0;
    int sb = 0;
    int sa = 0;
    int sl = 0; // RTF's \sl: 0 single, > 0 at least (or proportional with slmult), < 0 exactly
    bool slmult = false;

    bool operator==(const ParaState& o) const
    {
        return align == o.align && li == o.li && ri == o.ri && fi == o.fi && sb == o.sb &&
               sa == o.sa && sl == o.sl && slmult == o.slmult;
    }
    bool operator!=(const ParaState& o) const { return !(*this == o); }
};

class Writer
{
public:
    explicit Writer(const QTextDocument& doc)
        : m_doc(doc), m_formats(doc.allFormats()), m_cp(cp1251Table()), m_lists(doc)
    {
        m_defaultFace = doc.defaultFont().family();
        if (m_defaultFace.isEmpty())
            m_defaultFace = QStringLiteral("Times New Roman");
        const qreal size = doc.defaultFont().pointSizeF();
        m_defaultHalfPoints = size > 0 ? int(std::lround(size * 2)) : 24;
        fontIndex(m_defaultFace); // \deff0
    }

    QByteArray run()
    {
        m_out.reserve(m_doc.characterCount() * 4 + 1024);
        writeBody();
        Output body;
        body.swap(m_out);
        m_out.reserve(body.size() + m_fontTable.size() + m_colorTable.size() + 256);
        m_out.put("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\r\n{\\fonttbl");
        m_out.put(m_fontTable.data(), m_fontTable.size());
        m_out.put("}\r\n{\\colortbl;");
        m_out.put(m_colorTable);
        m_out.put("}\r\n");
        m_out.put(m_lists.tables());
        m_out.put(DocumentInfo::infoGroup(DocumentInfo::comment(m_doc),
                                          DocumentInfo::keptEntries(m_doc)));
        m_out.put(noteNumbering(m_formats));
        // The first section's words, headers, footers and formula settings
        // as they were read: after the document's own words, in front of the
        // first paragraph.
        if (const QByteArray words = RtfSections::firstWritten(m_doc); !words.isEmpty()) {
            m_out.put(words);
            m_out.put("\r\n");
        }
        for (const QByteArray& group : RichText::keptPreamble(m_doc)) {
            if (isOneGroup(group)) {
                m_out.put(group);
                m_out.put("\r\n");
            }
        }
        m_out.put(body.data(), body.size());
        m_out.put("}\r\n");
        return m_out.take();
    }

private:
    // --- output primitives: a control word needs a delimiter before literal text
    void word(const char* name) { m_words.word(name); }
    void word(const char* name, int value) { m_words.word(name, value); }
    void symbol(const char* text) { m_words.symbol(text); }
    void hexByte(uchar byte) { m_words.hexByte(byte); }
    void literal(char c) { m_words.literal(c); }
    void newline() { m_words.newline(); }
    void raw(const QByteArray& bytes) { m_words.raw(bytes); }

    // --- tables, filled while the body is written
    int fontIndex(const QString& face)
    {
        const auto found = m_fonts.constFind(face);
        if (found != m_fonts.constEnd())
            return *found;
        const int index = int(m_fontKinds.size());
        m_fonts.insert(face, index);
        const FontKind kind = fontKind(face);
        const bool symbolFace = kind != FontKind::Text;
        m_fontKinds.push_back(kind);

        m_out.swap(m_fontTable);
        const bool pending = m_words.pendingSpace;
        m_out.put('{');
        word("f", index);
        word(symbolFace ? "ftech" : "fnil");
        word("fcharset", symbolFace ? 2 : 204);
        for (QChar ch : face) {
            if (ch != QLatin1Char(';'))
                writeChar(ch.unicode(), FontKind::Text);
        }
        symbol(";}");
        m_out.swap(m_fontTable);
        m_words.pendingSpace = pending;
        return index;
    }

    int colorIndex(const QColor& color)
    {
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        const auto found = m_colors.constFind(rgb);
        if (found != m_colors.constEnd())
            return *found;
        const int index = int(m_colors.size()) + 1;
        m_colors.insert(rgb, index);
        m_colorTable.append("\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                            QByteArray::number(qGreen(rgb)) + "\\blue" +
                            QByteArray::number(qBlue(rgb)) + ';');
        return index;
    }

    // --- formats, worked out once per format of the document
    const CharState& charState(int formatIndex)
    {
        if (formatIndex < 0)
            formatIndex = 0;
        if (size_t(formatIndex) >= m_charStates.size())
            m_charStates.resize(formatIndex + 1);
        std::optional<CharState>& slot = m_charStates[formatIndex];
        if (!slot)
            slot = makeCharState(m_formats.value(formatIndex).toCharFormat());
        return *slot;
    }

    CharState makeCharState(const QTextCharFormat& f)
    {
        CharState s;
        const QString face = f.property(QTextFormat::FontFamilies).toStringList().value(0);
        s.font = fontIndex(face.isEmpty() ? m_defaultFace : face);

        s.halfPoints = m_defaultHalfPoints;
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            s.halfPoints = int(std::lround(f.fontPointSize() * 2));
        else if (f.hasProperty(QTextFormat::FontPixelSize) &&
                 f.intProperty(QTextFormat::FontPixelSize) > 0)
            s.halfPoints = int(std::lround(f.intProperty(QTextFormat::FontPixelSize) * 1.5));
        s.halfPoints = qBound(2, s.halfPoints, 3276);

        s.bold = f.fontWeight() >= QFont::DemiBold;
        s.italic = f.fontItalic();
        s.strike = f.fontStrikeOut();
        s.underline = underlineCode(f.underlineStyle());
        switch (f.verticalAlignment()) {
        case QTextCharFormat::AlignSuperScript:
            s.vertical = 1;
            break;
        case QTextCharFormat::AlignSubScript:
            s.vertical = 2;
            break;
        default:
            break;
        }
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            s.color = colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            s.highlight = colorIndex(f.background().color());
        s.note = isOneGroup(f.property(RichText::FootnoteRtf).toByteArray());
        return s;
    }

    const ParaState& paraState(int formatIndex)
    {
        if (formatIndex < 0)
            formatIndex = 0;
        if (size_t(formatIndex) >= m_paraStates.size())
            m_paraStates.resize(formatIndex + 1);
        std::optional<ParaState>& slot = m_paraStates[formatIndex];
        if (!slot)
            slot = makeParaState(m_formats.value(formatIndex).toBlockFormat());
        return *slot;
    }

    static ParaState makeParaState(const QTextBlockFormat& f)
    {
        ParaState s;
        const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify)
            s.align = 3;
        else if (align & Qt::AlignHCenter)
            s.align = 1;
        else if (align & Qt::AlignRight)
            s.align = 2;
        s.li = twips(f.leftMargin());
        s.ri = twips(f.rightMargin());
        s.fi = twips(f.textIndent());
        s.sb = twips(f.topMargin());
        s.sa = twips(f.bottomMargin());
        const qreal height = f.lineHeight();
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // 100 % too: it is what "\\sl240\\slmult1" read as, and single
            // spacing either way.
            if (height > 0) {
                s.sl = int(std::lround(height * 2.4));
                s.slmult = true;
            }
            break;
        case QTextBlockFormat::FixedHeight:
            if (height > 0)
                s.sl = -twips(height);
            break;
        case QTextBlockFormat::MinimumHeight:
            if (height > 0)
                s.sl = twips(height);
            break;
        default:
            break;
        }
        return s;
    }

    // --- the body
    // The document's paragraphs and tables in order; the empty block a table
    // needs in front of it is no paragraph of the document.
    void writeBody()
    {
        QTextFrame* root = m_doc.rootFrame();
        for (auto it = root->begin(); !it.atEnd(); ++it) {
            if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
                writeTable(*table);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!block.isValid())
                continue;
            if (block.length() <= 1 && block.blockFormat().boolProperty(RichText::TableGap))
                continue;
            const bool empty = writeBlock(block, 0);
            const bool section = RichText::endsSection(block);
            if (!block.next().isValid() && !section)
                break;
            // \sect alone ends no empty paragraph: that one keeps its \par.
            endBlock(block, empty, section && !empty ? "sect" : "par");
            if (section && empty)
                word("sect");
            if (section)
                writeSection(block);
        }
    }

    // What the next section begins with, after the \sect that ends this one.
    void writeSection(const QTextBlock& block)
    {
        const QByteArray section = RtfSections::written(block);
        if (!section.isEmpty()) {
            raw(section);
            // A word at its end needs a delimiter before text; a group does not.
            m_words.pendingSpace = !section.endsWith('}');
        }
        newline();
    }

    // Rows as Word writes them: the row's definition, each cell's paragraphs
    // ending with \cell (an empty one for a column merged away), then \row.
    // A table in a cell goes out as Word writes a nested one: its paragraphs
    // carry their depth (\itap), its cells end with \nestcell, and each row
    // ends with its definition in {\*\nesttableprops ... \nestrow}, after
    // the row's cells, and a paragraph mark for readers without nesting.
    void writeTable(const QTextTable& table, int depth = 1)
    {
        const bool nested = depth > 1;
        const char* const mark = nested ? "nestcell" : "cell";
        auto definition = [&](int r) {
            return RtfTableRows::rowDefinition(table, r,
                                               [this](const QColor& c) { return colorIndex(c); });
        };
        for (int r = 0; r < table.rows(); ++r) {
            if (!nested) {
                raw(definition(r));
                newline();
            }
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() != r || cell.column() != c) {
                    if (m_paraDepth != depth)
                        switchPara(m_para, depth);
                    word(mark);
                    continue;
                }
                writeCell(cell, depth, mark);
            }
            if (nested) {
                symbol("{\\*");
                word("nesttableprops");
                raw(definition(r));
                word("nestrow");
                symbol("}{");
                word("nonesttables");
                word("par");
                symbol("}");
                newline();
                // LibreOffice needs the next row's paragraphs to state their
                // depth again, as Word writes them.
                m_paraWritten = false;
                continue;
            }
            word("row");
            newline();
            // A section that ends with the row: the break follows it.
            const QTextBlock last = m_doc.findBlock(RtfTableRows::rowEnd(table, r));
            if (RichText::endsSection(last)) {
                word("sect");
                writeSection(last);
            }
        }
    }

    // A cell's paragraphs and the tables nested in it; the last paragraph
    // ends with the cell's mark.
    void writeCell(const QTextTableCell& cell, int depth, const char* mark)
    {
        std::vector<QTextBlock> blocks; // a null block stands for a table
        std::vector<const QTextTable*> tables;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* frame = it.currentFrame()) {
                if (auto* inner = qobject_cast<const QTextTable*>(frame)) {
                    blocks.emplace_back();
                    tables.push_back(inner);
                    continue;
                }
                // Another kind of frame: its paragraphs are the cell's.
                for (QTextBlock b = m_doc.findBlock(frame->firstPosition());
                     b.isValid() && b.position() <= frame->lastPosition(); b = b.next())
                    blocks.push_back(b);
                continue;
            }
            const QTextBlock b = it.currentBlock();
            if (b.length() <= 1 && b.blockFormat().boolProperty(RichText::TableGap))
                continue;
            blocks.push_back(b);
        }
        size_t table = 0;
        bool marked = false;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (!blocks[i].isValid()) {
                writeTable(*tables[table++], depth + 1);
                continue;
            }
            const bool empty = writeBlock(blocks[i], depth);
            marked = i + 1 == blocks.size();
            endBlock(blocks[i], empty, marked ? mark : "par");
        }
        if (!marked) {
            // The cell ends with a nested table: its mark needs a paragraph.
            if (m_paraDepth != depth)
                switchPara(m_para, depth);
            word(mark);
            newline();
        }
    }

    void switchPara(const ParaState& wanted, int depth)
    {
        m_para = wanted;
        m_paraDepth = depth;
        m_paraWritten = true;
        writePara(m_para);
        if (depth > 0)
            word("intbl");
        if (depth > 1)
            word("itap", depth);
    }

    void endBlock(const QTextBlock& block, bool empty, const char* mark)
    {
        // An empty paragraph's size shows as its height: give its mark the
        // block's character format.
        if (empty)
            switchTo(m_current, charState(block.charFormatIndex()));
        word(mark);
        newline();
    }

    // The block's paragraph settings (when they change) and its text; true
    // when it has none.
    bool writeBlock(const QTextBlock& block, int depth)
    {
        const ParaState& wanted = paraState(block.blockFormatIndex());
        RtfListWriter::Item item;
        if (m_lists.item(block, item)) {
            // A list item: its list and level, the list's indent added to the
            // paragraph's own, and its label for older readers.
            ParaState itemPara = wanted;
            itemPara.li += item.indent;
            switchPara(itemPara, depth);
            word("ls", item.ls);
            word("ilvl", item.level);
            // The paragraph after an item states its settings again.
            m_paraWritten = false;
            symbol("{");
            word("listtext");
            for (QChar ch : item.label)
                writeChar(ch.unicode(), FontKind::Text);
            symbol("}");
        } else if (wanted != m_para || !m_paraWritten || depth != m_paraDepth) {
            switchPara(wanted, depth);
        }
        CharState& current = m_current;
        bool empty = true;
        int lastNote = -1; // the format of the mark just written
        QString markLeft;  // what of its mark has not been met yet
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            empty = false;
            const int formatIndex = fragment.charFormatIndex();
            const CharState& state = charState(formatIndex);
            switchTo(current, state);
            if (state.note) {
                // The mark's number is the reader's own: an automatic
                // number and the note, once for the whole mark. What
                // else the run holds was typed after the mark, in its
                // format, and is written as text.
                const QTextFormat& format = m_formats.at(formatIndex);
                if (formatIndex != lastNote) {
                    word("chftn");
                    raw(format.property(RichText::FootnoteRtf).toByteArray());
                    lastNote = formatIndex;
                    markLeft = format.stringProperty(RichText::FootnoteMark);
                }
                const QString text = fragment.text();
                qsizetype same = 0;
                while (same < text.size() && same < markLeft.size() &&
                       text.at(same) == markLeft.at(same))
                    ++same;
                markLeft.remove(0, same);
                if (same < text.size())
                    writeText(text.mid(same), formatIndex);
                continue;
            }
            lastNote = -1;
            const QString text = fragment.text();
            writeText(text, formatIndex);
        }
        return empty;
    }

    void writePara(const ParaState& p)
    {
        word("pard");
        static const char* const alignWords[] = {nullptr, "qc", "qr", "qj"};
        if (p.align)
            word(alignWords[p.align]);
        if (p.li)
            word("li", p.li);
        if (p.ri)
            word("ri", p.ri);
        if (p.fi)
            word("fi", p.fi);
        if (p.sb)
            word("sb", p.sb);
        if (p.sa)
            word("sa", p.sa);
        if (p.sl) {
            word("sl", p.sl);
            word("slmult", p.slmult ? 1 : 0);
        }
    }

    void switchTo(CharState& current, const CharState& wanted)
    {
        if (wanted.font != current.font)
            word("f", wanted.font);
        if (wanted.halfPoints != current.halfPoints)
            word("fs", wanted.halfPoints);
        if (wanted.bold != current.bold)
            wanted.bold ? word("b") : word("b", 0);
        if (wanted.italic != current.italic)
            wanted.italic ? word("i") : word("i", 0);
        if (wanted.strike != current.strike)
            wanted.strike ? word("strike") : word("strike", 0);
        if (wanted.underline != current.underline)
            word(kUnderlineWords[wanted.underline]);
        if (wanted.vertical != current.vertical)
            word(wanted.vertical == 1 ? "super" : wanted.vertical == 2 ? "sub" : "nosupersub");
        if (wanted.color != current.color)
            word("cf", wanted.color);
        if (wanted.highlight != current.highlight)
            word("highlight", wanted.highlight);
        current = wanted;
        m_fontKind = m_fontKinds[size_t(current.font)];
    }

    void writeText(const QString& text, int formatIndex)
    {
        const qsizetype n = text.size();
        const QChar* chars = text.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t ch = chars[i].unicode();
            if (ch == QChar::ObjectReplacementCharacter)
                writeObject(m_formats.value(formatIndex).toCharFormat());
            else
                writeChar(ch, m_fontKind);
        }
    }

    void writeChar(char16_t ch, FontKind kind)
    {
        if (kind != FontKind::Text && ch >= 0x20) {
            // The code the font draws the character with, as Word writes it;
            // a character the font has no code for (a Latin 'a' in Symbol,
            // from a file that did not mark the font) goes as itself.
            const uchar code = kind == FontKind::Symbol         ? RtfCodepages::unicodeToSymbol(ch)
                               : (ch >= 0xF020 && ch <= 0xF0FF) ? uchar(ch - 0xF000)
                                                                : 0;
            // A Greek letter or sign of Symbol goes as the character it is,
            // with Symbol's code for a reader that does not know \u: Word
            // and the rich-edit control read either, and LibreOffice takes a
            // bare code for a private-use character, not a letter.
            if (kind == FontKind::Symbol && code && code != ch) {
                word("u", ch > 0x7FFF ? int(ch) - 0x10000 : int(ch));
                if (code >= 0x20 && code < 0x80 && code != '\\' && code != '{' && code != '}')
                    literal(char(code));
                else
                    hexByte(code);
                return;
            }
            if (code >= 0x20 && code < 0x80 && code != '\\' && code != '{' && code != '}')
                literal(char(code));
            else if (code)
                hexByte(code);
            else
                unicode(ch);
            return;
        }
        if (ch >= 0x20 && ch < 0x80) {
            if (ch == '\\' || ch == '{' || ch == '}') {
                const char escaped[3] = {'\\', char(ch), 0};
                symbol(escaped);
            } else {
                literal(char(ch));
            }
            return;
        }
        switch (ch) {
        case u'\t':
            word("tab");
            return;
        case QChar::LineSeparator:
            word("line");
            return;
        case QChar::ParagraphSeparator:
            word("par");
            return;
        case QChar::Nbsp:
            symbol("\\~");
            return;
        case QChar::SoftHyphen:
            symbol("\\-");
            return;
        case 0x2011: // non-breaking hyphen
            symbol("\\_");
            return;
        default:
            break;
        }
        if (ch < 0x20) {
            // Other control characters have no place in a paragraph; a reader
            // would take CR or LF for line ends.
            return;
        }
        if (const uchar byte = m_cp.byteFor(ch)) {
            hexByte(byte);
            return;
        }
        unicode(ch);
    }

    void unicode(char16_t ch)
    {
        word("u", ch > 0x7FFF ? int(ch) - 0x10000 : int(ch));
        writeFallback(ch);
    }

    // What a reader that does not know \u shows: the letter without its accent
    // where Windows-1251 has that, else a question mark.
    void writeFallback(char16_t ch)
    {
        if (ch > 0x20 && ch < 0x7F && ch != '\\' && ch != '{' && ch != '}') {
            literal(char(ch));
            return;
        }
        const QString base = QChar(ch).decomposition();
        if (!base.isEmpty()) {
            const char16_t first = base.at(0).unicode();
            if (first >= 0x20 && first < 0x7F && first != '\\' && first != '{' && first != '}') {
                literal(char(first));
                return;
            }
            if (const uchar byte = m_cp.byteFor(first); byte >= 0x80) {
                hexByte(byte);
                return;
            }
        }
        literal('?');
    }

    void writeObject(const QTextCharFormat& format)
    {
        const QByteArray object = format.property(RichText::ObjectRtf).toByteArray();
        if (!object.isEmpty() && isOneGroup(object)) {
            raw(object);
            return;
        }
        if (format.isImageFormat())
            writePicture(format.toImageFormat());
    }

    QImage resourceImage(const QString& name) const
    {
        const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(name));
        if (resource.canConvert<QImage>())
            return resource.value<QImage>();
        if (resource.canConvert<QPixmap>())
            return resource.value<QPixmap>().toImage();
        return {};
    }

    void writePicture(const QTextImageFormat& format)
    {
        RtfPictureWriter::write(m_out, format, resourceImage(format.name()));
        m_words.pendingSpace = false;
    }

    const QTextDocument& m_doc;
    const QList<QTextFormat> m_formats;
    CharState m_current; // what RTF assumes at the start of the document
    ParaState m_para;
    int m_paraDepth = 0; // the table depth of the paragraph settings written
    bool m_paraWritten = false;
    const Cp1251Table& m_cp;
    Output m_out;
    RtfWords m_words{m_out};
    FontKind m_fontKind = FontKind::Text;

    QString m_defaultFace;
    int m_defaultHalfPoints = 24;
    QHash<QString, int> m_fonts;
    std::vector<FontKind> m_fontKinds;
    Output m_fontTable;
    QHash<QRgb, int> m_colors;
    QByteArray m_colorTable;
    std::vector<std::optional<CharState>> m_charStates;
    std::vector<std::optional<ParaState>> m_paraStates;
    RtfListWriter m_lists;
};

} // namespace

namespace RtfWriter {

QByteArray write(const QTextDocument& doc)
{
    return Writer(doc).run();
}

void write(const QTextDocument& doc, QIODevice& out)
{
    writeToDevice(out, write(doc));
}

} // namespace RtfWriter
