#include "compiler/KeyText.h"

#include "compiler/CompilerTexts.h"
#include "formula/FormulaObject.h"
#include "formula/LinearNotation.h"
#include "richtext/RichTextFormat.h"

#include <QTextBlock>
#include <QTextDocument>

namespace KeyText {

namespace {

enum class Script { None, Super, Sub };

Script scriptOf(const QTextCharFormat& format)
{
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        return Script::Super;
    case QTextCharFormat::AlignSubScript:
        return Script::Sub;
    default:
        return Script::None;
    }
}

// Text gathered in one script, written out when the script changes.
class Builder
{
public:
    void add(QStringView text, Script script)
    {
        if (text.isEmpty())
            return;
        if (script != m_script)
            flush();
        m_script = script;
        // Plain text needs no braces around it: it goes straight out.
        if (script == Script::None)
            m_out += text;
        else
            m_pending += text;
    }

    QString result()
    {
        flush();
        return m_out;
    }

private:
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_out += m_script == Script::Super ? QLatin1Char('^') : QLatin1Char('_');
        m_out +=
            m_pending.size() == 1 ? m_pending : QLatin1Char('{') + m_pending + QLatin1Char('}');
        m_pending.clear();
    }

    QString m_out;
    QString m_pending;
    Script m_script = Script::None;
};

QString objectText(const QTextCharFormat& format)
{
    // A formula drawn by us, or one kept as read from the question file.
    if (!FormulaObject::isFormula(format) && !RichText::isOfficeMath(format))
        return CompilerTexts::keyPicture;
    const QString linear = LinearNotation::write(FormulaObject::readGroup(format));
    return linear.isEmpty() ? CompilerTexts::keyFormula
                            : QLatin1Char('$') + linear + QLatin1Char('$');
}

} // namespace

QString of(const QTextDocument& document, int from, int to)
{
    Builder builder;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        if (block.position() > from)
            builder.add(QStringLiteral(" "), Script::None);
        // A fragment's position is a search of the document; the fragments
        // of a block follow each other from its start, so add up lengths.
        int position = block.position();
        for (auto it = block.begin(); !it.atEnd() && position < to; ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentStart = position;
            position += fragment.length();
            const int start = std::max(fragmentStart, from);
            const int end = std::min(position, to);
            if (start >= end)
                continue;
            const QString whole = fragment.text();
            const QStringView text = QStringView(whole).mid(start - fragmentStart, end - start);
            const QTextCharFormat format = fragment.charFormat();
            const Script script = scriptOf(format);
            // Plain stretches go in whole: a key is made for every question
            // drawn, so a string per character shows in the compile's time.
            qsizetype stretch = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i);
                const bool object = c == QChar::ObjectReplacementCharacter;
                if (!object && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
                    continue;
                builder.add(text.mid(stretch, i - stretch), script);
                builder.add(object ? objectText(format) : QStringLiteral(" "), Script::None);
                stretch = i + 1;
            }
            builder.add(text.mid(stretch), script);
        }
    }
    return builder.result();
}

} // namespace KeyText
