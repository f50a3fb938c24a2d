/*
 * Gives a field that has no result the text Word would draw from its instruction. Only the
 * outermost body field is tracked: open() records its group depth and the text position, and the
 * character handlers collect the instruction. When that group closes, an unchanged position means
 * no result arrived, so the instruction is tried as SYMBOL and then as MACROBUTTON.
 */
#include "richtext/rtf/RtfFields.h"

#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfReaderCore.h"

#include <QRegularExpression>

namespace {
// Enough for any instruction a field shows from.
constexpr qsizetype kMaxInstruction = 1024;
} // namespace

void RtfFields::open(RtfGroup& g, RtfWord w)
{
    if (w == RtfWord::Field) {
        if (g.dest == RtfDest::Text && m_depth == 0) {
            m_core.flushMultiByte();
            m_depth = m_core.depth();
            m_start = m_core.textPosition();
            m_instruction.clear();
        }
    } else {
        // Only a direct child group of the tracked field supplies the instruction. The instruction
        // of a nested field sits deeper and is skipped, so it can't mix with the outer one.
        g.dest = m_depth != 0 && m_core.depth() == m_depth + 1 ? RtfDest::FieldInst : RtfDest::Skip;
    }
}

bool RtfFields::symbol(RtfGroup&, char c)
{
    if (m_instruction.size() < kMaxInstruction)
        m_instruction.append(QLatin1Char(c));
    return true;
}

void RtfFields::characters(RtfGroup&, const QChar* chars, qsizetype count)
{
    // A run that crosses the limit is cut to the room left: with 1020 characters held, a run of 10
    // adds 4.
    if (m_instruction.size() < kMaxInstruction)
        m_instruction.append(chars, qMin<qsizetype>(count, kMaxInstruction - m_instruction.size()));
}

void RtfFields::closing(size_t depth)
{
    if (m_depth != depth)
        return;
    m_depth = 0;
    // Pending bytes must become text before the positions are compared, or a result still waiting
    // to be decoded would count as missing.
    m_core.flushMultiByte();
    if (m_core.textPosition() == m_start)
        withoutResult();
}

void RtfFields::withoutResult()
{
    if (!symbolField())
        macroButtonField();
}

// "SYMBOL 183 \\f "Symbol" \\s 12": Word draws the character itself when
// the field has no result.
bool RtfFields::symbolField()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*SYMBOL\\s+(0x[0-9A-Fa-f]+|\\d+)(?:.*\\\\f\\s+\"?([^\"\\\\]*))?"));
    const QRegularExpressionMatch match = pattern.match(m_instruction);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const QString number = match.captured(1);
    const uint code = number.startsWith(QLatin1String("0x")) ? number.mid(2).toUInt(&ok, 16)
                                                             : number.toUInt(&ok, 10);
    // The field is recognised but shows nothing. Returning true keeps it from being tried as a
    // macro button; the range also ensures the code fits one UTF-16 unit.
    if (!ok || code < 0x20 || code > 0xFFFF)
        return true;
    char16_t ch = char16_t(code);
    const QString font = match.captured(2).trimmed();
    if (font.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) {
        // An explicit Symbol font maps the code through the symbol table. Without a font, a code
        // below 0x100 is a byte in the document's code page: 150 in 1252 gives an en dash.
        // Otherwise the code is used as Unicode directly.
        ch = RtfCodepages::symbolToUnicode(ch);
    } else if (code < 0x100 && font.isEmpty()) {
        const int docCodepage = m_core.docCodepage();
        ch = m_core.codepageTables()
                 .get(docCodepage == 65001 ? 1252 : docCodepage)
                 .at(code)
                 .unicode();
    }
    m_core.appendChar(ch);
    return true;
}

// "MACROBUTTON NoMacro [Type the name]": Word shows what follows the macro's
// name, fields nested in it by their results; general switches ("\\* MERGEFORMAT")
// are no part of it. Templates use it for prompts, equation editors for numbers.
bool RtfFields::macroButtonField()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*MACROBUTTON\\s+\\S+\\s?(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption |
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression switches(QStringLiteral("\\\\\\*\\s*\\w+\\s?"));
    const QRegularExpressionMatch match = pattern.match(m_instruction);
    if (!match.hasMatch())
        return false;
    QString display = match.captured(1);
    // Switches go before trimming, because removing one can leave a space: "[Name] \* MERGEFORMAT"
    // becomes "[Name] " and then "[Name]".
    display.remove(switches);
    display = display.trimmed();
    m_core.appendText(display.constData(), display.size());
    return true;
}
