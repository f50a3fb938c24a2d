#include "app/ExamKitCommands.h"

#include "app/ExamKitTexts.h"
#include "app/Workbench.h"
#include "base/Errors.h"
#include "compiler/AnswerKey.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompilerTexts.h"
#include "compiler/ExamKit.h"
#include "project/StoredPath.h"
#include "richtext/DocumentFile.h"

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
    return {m_wb.project(),
            m_wb.options(),
            m_wb.fileList().count(),
            m_wb.fileList().selected(),
            m_wb.baseDir(),
            m_wb.projectPath(),
            {}};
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
    const std::optional<QString> text = m_wb.prompts().inputText(T::seedTitle, T::seedLabel, {});
    if (!text)
        return std::nullopt;
    const std::optional<quint32> seed = parseSeed(*text);
    if (!seed)
        m_wb.prompts().message(T::badSeed.arg(text->trimmed()));
    return seed;
}

ExamKit ExamKitCommands::kit() const
{
    return ExamKit::fromDocument(m_wb.editor(), request());
}

bool ExamKitCommands::saveKey()
{
    const ExamKit made = kit(); // refused before the dialog when there is nothing to save
    const QString chosen = m_wb.prompts().saveFileName(
        T::keyTitle, m_wb.baseDir() + CompilerTexts::ticketsFolder, T::keyFilters);
    if (chosen.isEmpty())
        return false;
    AnswerKey::save(withDefaultExtension(chosen, T::keyExtension), made.placements());
    return true;
}

bool ExamKitCommands::saveAnswers()
{
    const ExamKit made = kit();
    QTextDocument answers;
    answers.setUndoRedoEnabled(false);
    made.layAnswers(answers);
    const QString chosen = m_wb.prompts().saveFileName(
        T::answersTitle, m_wb.baseDir() + CompilerTexts::ticketsFolder, T::answersFilters);
    if (chosen.isEmpty())
        return false;
    DocumentFile::save(answers, withDefaultExtension(chosen, T::answersExtension));
    return true;
}

QString ExamKitCommands::replaceTicket(std::optional<quint32> seed)
{
    ExamKit made = kit();
    const std::optional<QString> text =
        m_wb.prompts().inputText(T::ticketTitle, T::ticketLabel.arg(made.ticketCount()), {});
    if (!text)
        return {};
    static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
    const QString trimmed = text->trimmed();
    if (!digits.match(trimmed).hasMatch())
        throw VarnoqError(CompilerTexts::badTicketNumber.arg(made.ticketCount()));
    const int ticket = trimmed.toInt();
    const quint32 used = seed ? *seed : CompileRandom::freshSeed();
    made.redraw(m_wb.editor(), ticket, used);
    return T::redrawStatus.arg(ticket).arg(used);
}
