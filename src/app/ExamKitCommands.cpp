/*
 * Carries out the commands on a set of tickets: choosing a seed, saving the key or the answers
 * copy, and redrawing one ticket. Each command rebuilds an ExamKit from the document in the editor
 * and a fresh compile request, so it works from the present state and not from a cached one. The
 * comment stored in the document serves as the identity of the set: remember() notes it beside
 * each file written, and replaceTicket() compares it to find the files its redraw puts out of
 * date.
 */
#include "app/ExamKitCommands.h"

#include "app/ExamKitTexts.h"
#include "app/Workbench.h"
#include "app/WorkbenchTexts.h"
#include "base/Errors.h"
#include "base/OutsideText.h"
#include "base/Prompts.h"
#include "compiler/AnswerKey.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompilerTexts.h"
#include "compiler/DrawRecord.h"
#include "compiler/ExamKit.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"
#include "richtext/DocumentFile.h"
#include "richtext/DocumentInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>

namespace T = ExamKitTexts;

namespace {

// A name with any suffix is kept as typed: "key" gets the extension, "key.old" does not.
QString withDefaultExtension(const QString& path, const QString& extension)
{
    return QFileInfo(path).suffix().isEmpty() ? path + extension : path;
}

} // namespace

CompileRequest ExamKitCommands::request() const
{
    // A project without a file is named by none in the record.
    const QString path = m_wb.projectPath();
    const bool saved = !path.isEmpty() && path != ProjectTexts::untitledProject;
    CompileRequest request{m_wb.project(),
                           m_wb.options(),
                           m_wb.fileList().count(),
                           m_wb.fileList().selected(),
                           m_wb.baseDir(),
                           StoredPath::projectDirOf(path),
                           saved ? QFileInfo(path).absoluteFilePath() : QString(),
                           {}};
    // Needs the request filled in first. The consent counts only while the outside template is the
    // very path agreed to, so choosing another one brings the question back.
    const std::optional<QString> outside = templateOutside(request);
    request.templateAnywhere = outside && *outside == m_agreedTemplate;
    return request;
}

void ExamKitCommands::agreeTemplate(CompileRequest& request)
{
    const std::optional<QString> outside = templateOutside(request);
    if (!outside || request.templateAnywhere)
        return;
    const QString shown = OutsideText::oneLine(QDir::toNativeSeparators(*outside), 300);
    // Any answer but Yes aborts before m_agreedTemplate changes, so the next compile asks again.
    if (m_wb.prompts().question(CompilerTexts::templateOutsideQuestion.arg(shown), false) !=
        Prompts::Answer::Yes)
        throw AbortError();
    m_agreedTemplate = *outside;
    request.templateAnywhere = true;
}

std::optional<quint32> ExamKitCommands::parseSeed(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    // Ten digits can still be too large: 4294967295 is accepted, but 4294967296 passes the pattern
    // and fails here.
    bool ok = false;
    const quint32 seed = trimmed.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return seed;
}

std::optional<quint32> ExamKitCommands::askSeed()
{
    const std::optional<quint32> current = currentSeed();
    const std::optional<QString> text = m_wb.prompts().checkedInput(
        T::seedTitle, T::seedLabel, current ? QString::number(*current) : QString(),
        [](const QString& typed) {
            // Tests whether a value is present, not the value itself, so a seed of 0 is accepted.
            // The same parser converts the final text, so check and result agree.
            return parseSeed(typed) ? QString() : T::badSeed.arg(typed.trimmed());
        });
    if (!text)
        return std::nullopt;
    return parseSeed(*text);
}

std::optional<quint32> ExamKitCommands::currentSeed() const
{
    // The document's own record comes first, since a file opened later may have been made with
    // another seed than the last run.
    if (const std::optional<DrawRecord> record =
            DrawRecord::fromText(DocumentInfo::comment(m_wb.editor())))
        return record->seed;
    return m_lastSeed;
}

QString ExamKitCommands::proposedPath(const QString& ending) const
{
    QString tickets = m_wb.currentFile();
    if (tickets == WorkbenchTexts::untitledFile)
        tickets = m_wb.ticketsDocumentName();
    const QFileInfo info(tickets);
    // Only the last extension is dropped: "set.v2.docx" gives "set.v2" followed by the ending.
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + ending);
}

ExamKit ExamKitCommands::kit() const
{
    return ExamKit::fromDocument(m_wb.editor(), request());
}

// Keeps one entry per absolute path, so saving over a file replaces its old set. The set is read
// from the editor at this moment, so call it while the document is still the one the file was
// written from.
void ExamKitCommands::remember(const QString& path, bool key)
{
    const QString set = DocumentInfo::comment(m_wb.editor());
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (SavedFile& saved : m_saved) {
        if (saved.path == absolute) {
            saved = {absolute, key, set};
            return;
        }
    }
    m_saved.append({absolute, key, set});
}

void ExamKitCommands::writeKey(const ExamKit& made, const QString& path) const
{
    AnswerKey::save(path, made.placements());
}

void ExamKitCommands::writeAnswers(const ExamKit& made, const QString& path) const
{
    QTextDocument answers;
    // The document is built once, saved and dropped, so an undo history would be wasted.
    answers.setUndoRedoEnabled(false);
    made.layAnswers(answers);
    DocumentFile::save(answers, path);
}

QString ExamKitCommands::saveKey()
{
    const ExamKit made = kit(); // refused before the dialog when there is nothing to save
    const QString chosen =
        m_wb.prompts().saveFileName(T::keyTitle, proposedPath(T::keyEnding), T::keyFilters);
    if (chosen.isEmpty())
        return {};
    const QString path = withDefaultExtension(chosen, T::keyExtension);
    writeKey(made, path);
    // Comes after the write, so a write that throws leaves no entry behind.
    remember(path, true);
    return T::keySaved.arg(QFileInfo(path).fileName());
}

QString ExamKitCommands::saveAnswers()
{
    const ExamKit made = kit();
    const QString chosen = m_wb.prompts().saveFileName(
        T::answersTitle, proposedPath(T::answersEnding), T::answersFilters);
    if (chosen.isEmpty())
        return {};
    const QString path = withDefaultExtension(chosen, T::answersExtension);
    writeAnswers(made, path);
    remember(path, false);
    return T::answersSaved.arg(QFileInfo(path).fileName());
}

// The order matters: the read-only check precedes any question, outdated files are gathered before
// the redraw, and they are rewritten from a kit built after it.
QString ExamKitCommands::replaceTicket(std::optional<quint32> seed)
{
    // A tickets file someone else holds, opened only for reading.
    if (m_wb.fileReadOnly())
        throw VarnoqError(T::readOnlyTickets);
    ExamKit made = kit();
    const int count = made.ticketCount();
    // Returns 0 for anything refused, which works as "no" because tickets count from 1. The limit
    // of six digits keeps toInt() from overflowing.
    const auto number = [count](const QString& typed) {
        static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
        const QString trimmed = typed.trimmed();
        const int n = digits.match(trimmed).hasMatch() ? trimmed.toInt() : 0;
        return n >= 1 && n <= count ? n : 0;
    };
    const std::optional<QString> text = m_wb.prompts().checkedInput(
        T::ticketTitle, T::ticketLabel.arg(count), {}, [&](const QString& typed) {
            return number(typed) ? QString() : CompilerTexts::badTicketNumber.arg(count);
        });
    if (!text)
        return {};
    // The files written from this very set, and those under the names the
    // commands propose for it (saved in an earlier session).
    const QString set = DocumentInfo::comment(m_wb.editor());
    // Gathered while the editor still holds the record that the saved entries are compared with.
    // Files deleted since are passed over.
    QList<SavedFile> stale;
    for (const SavedFile& saved : std::as_const(m_saved))
        if (saved.set == set && QFileInfo(saved.path).isFile())
            stale.append(saved);
    for (const bool key : {true, false}) {
        const QString proposed =
            QFileInfo(proposedPath(key ? T::keyEnding : T::answersEnding)).absoluteFilePath();
        // A file saved under its proposed name is already in the list; without this check it would
        // be named and written twice.
        const bool listed = std::any_of(stale.cbegin(), stale.cend(),
                                        [&](const SavedFile& f) { return f.path == proposed; });
        if (!listed && QFileInfo(proposed).isFile())
            stale.append({proposed, key, set});
    }

    const int ticket = number(*text);
    // Looks at whether a seed was given, so an explicit 0 is used and not replaced by a fresh one.
    const quint32 used = seed ? *seed : CompileRandom::freshSeed();
    made.redraw(m_wb.editor(), ticket, used);
    QString status = T::redrawStatus.arg(ticket).arg(used);
    if (stale.isEmpty())
        return status;
    QStringList names;
    for (const SavedFile& f : std::as_const(stale))
        names << QStringLiteral("«%1»").arg(QFileInfo(f.path).fileName());
    // The ticket has already been redrawn here: declining leaves the files as they are and adds a
    // note to the status, but undoes nothing.
    if (m_wb.prompts().question(T::staleQuestion.arg(names.join(QStringLiteral(", "))), false) !=
        Prompts::Answer::Yes)
        return status + T::staleLeft;
    // Built anew from the editor, so that the files take in the redrawn ticket.
    const ExamKit redrawn = kit();
    for (const SavedFile& f : std::as_const(stale)) {
        if (f.key)
            writeKey(redrawn, f.path);
        else
            writeAnswers(redrawn, f.path);
        // Moves the entry to the document's present record, so that a further replacement finds
        // this file again.
        remember(f.path, f.key);
    }
    return status + T::staleRewritten;
}
