#include "compiler/TicketLayout.h"

#include "compiler/CompilerTexts.h"
#include "compiler/QuestionReader.h"
#include "compiler/TickList.h"
#include "project/ProjectRec.h"
#include "richtext/Holder.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>

QString findSignatureLine(const QTextDocument& holder, const QString& pageMarkText)
{
    for (int i = holder.blockCount() - 1; i >= 0; --i) {
        const QString text = Holder::lineText(holder, i);
        if (!text.isEmpty() && text != pageMarkText)
            return text;
    }
    // All lines empty or markers: no signature.
    return QString();
}

CopyRec readTemplate(const QTextDocument& holder, const QString& pageMarkText)
{
    CopyRec copy;
    copy.HeadStart = 0;
    const int a = Holder::findLastLine(QStringLiteral("N"), holder);
    copy.HeadEnd = a < 0 ? -1 : Holder::lineStart(holder, a) + Holder::lineLength(holder, a);
    copy.SubTitle = Holder::lineText(holder, a + 1);

    const int e = Holder::findLastLine(findSignatureLine(holder, pageMarkText), holder);
    const int d = e - 1;
    // The break in front of line d, or line d itself (its own break) when it
    // is empty; the piece then always begins a new paragraph.
    copy.SignStart = (d >= 0 ? Holder::lineStart(holder, d) : d) - 1;
    if (Holder::lineText(holder, d).isEmpty())
        copy.SignStart += 1;
    copy.SignEnd = e >= 0 ? Holder::lineStart(holder, e) + Holder::lineLength(holder, e) : e;
    return copy;
}

void loadFormat(QTextDocument& target, const ProjectRec& project)
{
    QTextCursor all(&target);
    all.select(QTextCursor::Document);
    // A record set from the command line or the dialog is not bounded at read.
    const auto bound = ProjectRec::boundParagraph;
    Holder::setParagraphValues(all, {bound(project.FIndent), bound(project.LIndent),
                                     bound(project.RIndent), bound(project.SBefore),
                                     bound(project.SAfter), project.LSpacing});
}

TicketLayout::TicketLayout(QTextDocument& target, const ProjectRec& project,
                           const QTextDocument& templ, const CopyRec& copy,
                           const QString& pageMarkLine)
    : m_target(target), m_project(project), m_template(templ), m_copy(copy),
      m_pageMarkLine(pageMarkLine), m_caret(&target)
{
    m_caret.movePosition(QTextCursor::End);
    // What the editor writes with before any change: the question font, plain.
    m_currText.setFontFamilies({project.FontName});
    m_currText.setFontPointSize(ProjectRec::boundFontSize(project.FontSize));
    Holder::applyStyles(m_currText, 0);
}

void TicketLayout::appendLine(const QString& text)
{
    m_caret = Holder::appendLine(m_target, text, m_currText);
}

void TicketLayout::biletTitle(int c)
{
    const QString title =
        m_project.TicketCaption + CompilerTexts::ticketNumberSign + QString::number(c);
    if (m_project.UseTemplate) {
        int k = pasteHeader();
        // A caption line above a title line that holds only the N is the one
        // replaced; the N line stays below the subtitle.
        if (k >= 1 && !m_project.TicketCaption.isEmpty() &&
            Holder::lineText(m_target, k - 1).contains(m_project.TicketCaption))
            --k;
        m_caret.setPosition(Holder::deleteLine(m_target, k));
        Holder::updateEditAlign(m_caret, m_project.CaptAlign);
        m_currText.setFontPointSize(ProjectRec::boundFontSize(qint64(m_project.FontSize) - 2));
        Holder::applyStyles(m_currText, Holder::stylesOf(m_currText) | Holder::Bold);
        Holder::insertLine(m_target, k, title, m_currText);
        Holder::insertLine(m_target, k + 1, m_copy.SubTitle, m_currText);
    } else {
        appendLine(QString());
        Holder::updateEditAlign(m_caret, m_project.CaptAlign);
        m_currText.setFontPointSize(ProjectRec::boundFontSize(m_project.FontSize));
        Holder::applyStyles(m_currText, Holder::stylesOf(m_currText) | Holder::Bold);
        appendLine(title);
    }
    titleCommonEnd();
}

void TicketLayout::titleCommonEnd()
{
    appendLine(QString());
    Holder::updateEditAlign(m_caret, 0);
    m_currText.setFontPointSize(m_project.FontSize);
    Holder::applyStyles(m_currText, Holder::stylesOf(m_currText) & ~Holder::Bold);
}

void TicketLayout::biletSign(int c)
{
    Holder::updateEditAlign(m_caret, m_project.SignAlign);
    if (m_project.UseTemplate)
        pasteSignature();
    const int perPage = m_project.TicketsPerPage;
    if (perPage != 0 && (c % perPage == 0 || c == m_project.TicketCount)) {
        Holder::updateEditAlign(m_caret, 1);
        if (m_project.HidePageMark)
            m_currText.setForeground(QColor(255, 255, 255));
        const double size = m_currText.fontPointSize();
        m_currText.setFontPointSize(6);
        appendLine(m_pageMarkLine);
        m_currText.setForeground(QColor(0, 0, 0));
        m_currText.setFontPointSize(size);
    }
    appendLine(QString());
}

int TicketLayout::pastePiece(int from, int to)
{
    Holder::copyRange(m_template, from, to, m_caret);
    appendLine(QString());
    return m_target.blockCount() - 2;
}

int TicketLayout::pasteHeader()
{
    // Without a title line the header is the whole template.
    const int end = m_copy.HeadEnd < 0 ? Holder::textEnd(m_template) : m_copy.HeadEnd;
    return pastePiece(m_copy.HeadStart, end);
}

int TicketLayout::pasteSignature()
{
    // A template without a signature line gives an empty piece.
    if (m_copy.SignEnd < 0)
        return pastePiece(0, 0);
    return pastePiece(std::max(m_copy.SignStart, 0), m_copy.SignEnd);
}

QuestionReader::Question TicketLayout::writeQuestion(int position, const QTextDocument& holder,
                                                     int v, bool cutAnswers,
                                                     const QTextCharFormat& format)
{
    const QString prefix = questionPrefix(position);
    if (m_caret.atEnd() && m_caret.block().length() == 1) {
        // The caret stands in the last, empty paragraph, as it does between
        // the steps: appending the prefix line and pasting after its prefix
        // is writing there and ending the paragraph, without a search for
        // the end of the document on every question.
        m_questionBlock = m_caret.blockNumber();
        m_caret.insertText(prefix, m_currText);
        QuestionReader::Question question =
            QuestionReader::loadResToRed(holder, v, cutAnswers, m_caret, format);
        m_caret.insertBlock(m_caret.blockFormat(), m_currText);
        return question;
    }
    const int p = m_caret.position();
    Holder::appendLine(m_target, prefix, m_currText);
    m_caret.setPosition(p + int(prefix.size()));
    m_questionBlock = m_caret.blockNumber();
    QuestionReader::Question question =
        QuestionReader::loadResToRed(holder, v, cutAnswers, m_caret, format);
    // Past the paragraph's break (a plain step: moving by characters would
    // lay the paragraph out).
    m_caret.setPosition(m_caret.position() + 1);
    return question;
}

void TicketLayout::clearText()
{
    QTextCursor all(&m_target);
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    m_caret.setPosition(0);
}
