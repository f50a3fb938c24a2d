#pragma once

#include "compiler/QuestionReader.h"

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

struct ProjectRec;
class QTextDocument;

// Where the template's pieces lie in the template holder (control positions,
// ends exclusive) and the subtitle's text; read once per compile run.
struct CopyRec
{
    int HeadStart = 0;
    int HeadEnd = -1; // -1: no title line, the header is the whole template
    int SignStart = 0;
    int SignEnd = 0;
    QString SubTitle;
};

// The text of the signature's last line: from the bottom, the first line that
// is neither empty nor the page marker text; empty for an empty template.
QString findSignatureLine(const QTextDocument& holder, const QString& pageMarkText);
// The title line is the last line with a capital Latin N; the subtitle is the
// line after it; the signature is the line found above and the one before it.
CopyRec readTemplate(const QTextDocument& holder, const QString& pageMarkText);

// Writes tickets into the tickets document, the way the editor is written:
// a caret that stands at the start of the document's last, empty paragraph
// between the steps, and a current character format (what the editor applies
// to the next text written at the caret) that every appended line takes.
class TicketLayout
{
public:
    // The template holder and copy record are used only with UseTemplate on.
    TicketLayout(QTextDocument& target, const ProjectRec& project, const QTextDocument& templ,
                 const CopyRec& copy, const QString& pageMarkLine);

    // The title part of ticket c: header, title and subtitle with the template,
    // a bold title line without; then an empty line, and the question format.
    void biletTitle(int c);
    // The end of ticket c: the signature with the template, then the page
    // marker after every TicketsPerPage-th ticket and after the last.
    void biletSign(int c);
    // Paste the header or signature piece at the caret and append an empty
    // paragraph; the result is the index of the piece's last line.
    int pasteHeader();
    int pasteSignature();
    // A numbered question line: the prefix in the current format, then line v
    // of the holder as the question, and the caret on to the last paragraph.
    // The question format, when given, is merged into the question's own.
    // Returns the question's range in the holder and its plain text.
    QuestionReader::Question writeQuestion(int position, const QTextDocument& holder, int v,
                                           bool cutAnswers,
                                           const QTextCharFormat& format = QTextCharFormat());
    // The paragraph the last question was written into.
    int questionBlock() const { return m_questionBlock; }
    // Empties the document (the shortage of questions does that mid-run).
    void clearText();

    QTextCursor& caret() { return m_caret; }

private:
    void appendLine(const QString& text);
    void titleCommonEnd();
    int pastePiece(int from, int to);

    QTextDocument& m_target;
    const ProjectRec& m_project;
    const QTextDocument& m_template;
    const CopyRec& m_copy;
    QString m_pageMarkLine;
    QTextCursor m_caret;
    QTextCharFormat m_currText;
    int m_questionBlock = -1;
};

// Gives every paragraph of the document the project's indents and spacing.
void loadFormat(QTextDocument& target, const ProjectRec& project);
