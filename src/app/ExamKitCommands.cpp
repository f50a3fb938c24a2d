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

namespace T = ExamKitTexts;

namespace {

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
            return parseSeed(typed) ? QString() : T::badSeed.arg(typed.trimmed());
        });
    if (!text)
        return std::nullopt;
    return parseSeed(*text);
}

std::optional<quint32> ExamKitCommands::currentSeed() const
{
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
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + ending);
}

ExamKit ExamKitCommands::kit() const
{
    return ExamKit::fromDocument(m_wb.editor(), request());
}

QString ExamKitCommands::saveKey()
{
    const ExamKit made = kit(); // refused before the dialog when there is nothing to save
    const QString chosen =
        m_wb.prompts().saveFileName(T::keyTitle, proposedPath(T::keyEnding), T::keyFilters);
    if (chosen.isEmpty())
        return {};
    const QString path = withDefaultExtension(chosen, T::keyExtension);
    AnswerKey::save(path, made.placements());
    return T::keySaved.arg(QFileInfo(path).fileName());
}

QString ExamKitCommands::saveAnswers()
{
    const ExamKit made = kit();
    QTextDocument answers;
    answers.setUndoRedoEnabled(false);
    made.layAnswers(answers);
    const QString chosen = m_wb.prompts().saveFileName(
        T::answersTitle, proposedPath(T::answersEnding), T::answersFilters);
    if (chosen.isEmpty())
        return {};
    const QString path = withDefaultExtension(chosen, T::answersExtension);
    DocumentFile::save(answers, path);
    return T::answersSaved.arg(QFileInfo(path).fileName());
}

QString ExamKitCommands::replaceTicket(std::optional<quint32> seed)
{
    // A tickets file someone else holds, opened only for reading.
    if (m_wb.fileReadOnly())
        throw VarnoqError(T::readOnlyTickets);
    ExamKit made = kit();
    const int count = made.ticketCount();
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
    const int ticket = number(*text);
    const quint32 used = seed ? *seed : CompileRandom::freshSeed();
    made.redraw(m_wb.editor(), ticket, used);
    return T::redrawStatus.arg(ticket).arg(used);
}
