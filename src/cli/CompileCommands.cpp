/*
 * Runs four commands of the tool: compile draws tickets from a project, redraw replaces one ticket
 * in a finished document, questions lists a file's questions and count tells how many each file
 * has. The first two share a path: the project file becomes a CompileRequest, the tickets are
 * drawn into a QTextDocument and saved, and an ExamKit then supplies the answer key and the
 * answers document. Each command takes its options out of CliArgs before it asks for the
 * positional arguments. Results go to io.out, while the run's messages and count's complaints go
 * to io.err.
 */
#include "base/AppFolders.h"
#include "base/DataFile.h"
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "base/OutsideText.h"
#include "base/ReadFile.h"
#include "base/SaveFile.h"
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"
#include "cli/PrintOptions.h"
#include "compiler/AnswerKey.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "compiler/CompilerTexts.h"
#include "compiler/ExamKit.h"
#include "compiler/QuestionReader.h"
#include "compiler/TicketsOwner.h"
#include "project/FileList.h"
#include "project/ProjectRec.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"
#include "richtext/DocumentFile.h"
#include "richtext/DocumentInfo.h"
#include "richtext/Holder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

namespace {

// The run's messages go to the error stream as they come; the figures of the
// status bar and the time label are printed when the run is over.
class CliObserver : public CompileObserver
{
public:
    explicit CliObserver(QTextStream& err) : m_err(err) {}

    void message(const QString& text) override
    {
        m_err << text << '\n';
        // Flushed for each message, so that progress shows while the run is still going on.
        m_err.flush();
    }
    void setStatus(const QString& tickets, const QString& questions) override
    {
        figures << tickets << questions;
    }
    void setTimeLabel(const QString& text) override { figures << text; }

    // Filled in the order the run reports them, one line of output each; runCompileCommand prints
    // them even when the run was not completed.
    QStringList figures;

private:
    QTextStream& m_err;
};

// True means the answers are cut. Without --answers the fallback decides, which both callers take
// from the saved HideAnswer. The two words are matched in lower case exactly.
bool takeAnswers(CliArgs& args, bool fallback)
{
    const std::optional<QString> answers = args.take(QStringLiteral("answers"));
    if (!answers)
        return fallback;
    if (*answers == QLatin1String("cut"))
        return true;
    if (*answers == QLatin1String("keep"))
        return false;
    throw UsageError(CompilerTexts::badAnswers.arg(*answers));
}

// Makes the folder absolute and ends it with a slash, adding none where one is there: "base" given
// in /home/u becomes "/home/u/base/".
QString withSeparator(const QString& dir)
{
    QString path = QFileInfo(dir).absoluteFilePath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

ProjectRec loadProject(const QString& path)
{
    // A negative size stands for a file that is not there. It is tested first, so that a mistyped
    // path is reported as missing and not as a project of an earlier version.
    if (DataFile::getFileSize(path) < 0)
        throw VarnoqError(CliTexts::noSuchFile.arg(QDir::toNativeSeparators(path)));
    // The content and the name both have to fit, and the extension is compared with case: "A.ZPJ"
    // is refused.
    if (!DataFile::isValidDataFile(path) || !path.endsWith(QLatin1String(".zpj")))
        throw VarnoqError(ProjectTexts::earlierVersion);
    return readProject(path);
}

// What a run of the project file works from: the list is rebuilt from the
// record as the window rebuilds it on opening; a file listed twice would
// otherwise be drawn from twice.
CompileRequest projectRequest(const QString& path, const QString& baseDir,
                              const OptionsRec& options, int selectedRow)
{
    ProjectRec project = loadProject(path);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString projectDir = StoredPath::projectDirOf(absolute);
    FileList list(project, QuestionReader::getStringCount);
    // Set before loadFromProject, so that the stored names are looked up through it. It holds
    // projectDir and baseDir by reference, which is enough because the list does not outlive this
    // function.
    list.setLocator([&](const QString& stored) {
        return StoredPath::locate(stored, StoredPath::Kind::QuestionFile, projectDir, baseDir);
    });
    const QStringList twice = list.loadFromProject();
    if (!twice.isEmpty())
        throw VarnoqError(ProjectTexts::alreadyListed.arg(
            OutsideText::oneLine(QDir::toNativeSeparators(twice.first()), 300)));
    // The values go in by position, so their order has to follow CompileRequest. The count is that
    // of the rebuilt list, and the callers set templateAnywhere afterwards.
    return {project, options, list.count(), selectedRow, baseDir, projectDir, absolute, {}};
}

// Without text a fresh seed is made. A given one has to be a whole decimal number from 0 to
// 4294967295; "-1" or "4294967296" ends in a UsageError.
quint32 takeSeed(const std::optional<QString>& text)
{
    if (!text)
        return CompileRandom::freshSeed();
    bool ok = false;
    const quint32 seed = text->toUInt(&ok);
    if (!ok)
        throw UsageError(CompilerTexts::badNumber.arg(QStringLiteral("--seed"), *text));
    return seed;
}

// Each file is written only if its path was given, and its line is printed after the save has
// returned. If saving the key throws, the answers are not written.
void writeKit(const ExamKit& kit, const std::optional<QString>& key,
              const std::optional<QString>& answersOut, CliStreams io)
{
    if (key) {
        AnswerKey::save(*key, kit.placements());
        io.out << CompilerTexts::keyWritten.arg(QDir::toNativeSeparators(*key)) << '\n';
    }
    if (answersOut) {
        QTextDocument answers;
        // The document is built once and saved, so an undo history would only cost memory.
        answers.setUndoRedoEnabled(false);
        kit.layAnswers(answers);
        DocumentFile::save(answers, *answersOut);
        io.out << CompilerTexts::answersWritten.arg(QDir::toNativeSeparators(*answersOut)) << '\n';
    }
    io.out.flush();
}

} // namespace

int runCompileCommand(const QStringList& argList, CliStreams io)
{
    CliArgs args(argList);
    const std::optional<QString> out = args.take(QStringLiteral("out"));
    const std::optional<QString> seedText = args.take(QStringLiteral("seed"));
    const std::optional<QString> selectedText = args.take(QStringLiteral("selected"));
    const std::optional<QString> algorithm = args.take(QStringLiteral("algorithm"));
    const std::optional<QString> base = args.take(QStringLiteral("base"));
    const std::optional<QString> key = args.take(QStringLiteral("key"));
    const std::optional<QString> pdf = args.take(QStringLiteral("pdf"));
    const std::optional<QString> answersOut = args.take(QStringLiteral("answers-out"));
    const bool force = args.takeFlag(QStringLiteral("force"));
    const bool templateAnywhere = args.takeFlag(QStringLiteral("template-anywhere"));

    const QString baseDir = base ? withSeparator(*base) : AppFolders::baseDir();
    // The settings lie in the base folder, so that has to be settled first. They are read before
    // the options that override them for this run; nothing here saves them back.
    OptionsRec options = readOptions(AppFolders::optionsFile(baseDir));
    options.HideAnswer = takeAnswers(args, options.HideAnswer);
    if (algorithm) {
        if (*algorithm != QLatin1String("1") && *algorithm != QLatin1String("2"))
            throw UsageError(CompilerTexts::badAlgorithm.arg(*algorithm));
        // The text is known to be "1" or "2" here, so the conversion cannot fail.
        options.Algorithm = quint8(algorithm->toInt());
    }
    const quint32 seed = takeSeed(seedText);
    // Starts true because toInt does not run without --selected; row 0 is used then. Text that is
    // no number sets it to false.
    bool ok = true;
    const int selectedRow = selectedText ? selectedText->toInt(&ok) : 0;
    if (!ok)
        throw UsageError(CompilerTexts::badNumber.arg(QStringLiteral("--selected"), *selectedText));
    // Called after the last option was taken, takeAnswers included; an option still in the list
    // would be refused as unknown.
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("compile")));

    CompileRequest request = projectRequest(positional.first(), baseDir, options, selectedRow);
    request.templateAnywhere = templateAnywhere;
    QTextDocument doc;
    CompileRandom random(seed);
    CliObserver observer(io.err);
    const CompileResult result = runExecute(request, doc, random, observer);
    for (const QString& figure : observer.figures)
        io.out << figure << '\n';
    // Printed for an unfinished run too. When no --seed was given, this line is where the user
    // learns which seed was drawn.
    io.out << CompilerTexts::seedUsed.arg(seed) << '\n';
    io.out.flush();
    // The figures and the seed are out by now, but no tickets, key, answers or PDF are saved by
    // the steps below.
    if (!result.completed)
        return 1;

    // --out wins over the name the run gave the document.
    const QString target = out ? *out : result.documentName;
    // Another project's tickets under the same caption are not replaced unasked.
    if (const std::optional<QString> other =
            TicketsOwner::otherProject(target, request.projectPath);
        other && !force)
        throw VarnoqError(CompilerTexts::otherProjectRefused.arg(
            QDir::toNativeSeparators(target),
            OutsideText::oneLine(QDir::toNativeSeparators(*other), 300)));
    // The tickets are saved before the key, answers and PDF, so a failure in one of those leaves
    // the tickets in place.
    DocumentFile::save(doc, target);
    io.out << CompilerTexts::ticketsWritten.arg(QDir::toNativeSeparators(target)) << '\n';
    // The draw record is read back from the comment in the document's information, so doc has to
    // keep that comment until here.
    const ExamKit kit(request, result, *DrawRecord::fromText(DocumentInfo::comment(doc)));
    writeKit(kit, key, answersOut, io);
    if (pdf) {
        // The tickets as the preview would print them with the saved settings.
        PrintOptions print;
        print.settings = sheetSettingsFrom(options.Preview);
        // writePrintPdf takes ownership of its document, and doc lives on the stack, so it is
        // given a clone.
        auto copy = std::unique_ptr<QTextDocument>(doc.clone());
        const int pages = writePrintPdf(std::move(copy), print, *pdf);
        io.out << CliTexts::pdfWritten.arg(QDir::toNativeSeparators(*pdf)).arg(pages) << '\n';
    }
    io.out.flush();
    return 0;
}

// Works in place: the tickets file is loaded, one ticket is drawn anew and the document is saved
// under the same path. The project is read again to build the request the kit works from.
int runRedrawCommand(const QStringList& argList, CliStreams io)
{
    CliArgs args(argList);
    const std::optional<QString> ticketText = args.take(QStringLiteral("ticket"));
    const std::optional<QString> seedText = args.take(QStringLiteral("seed"));
    const std::optional<QString> base = args.take(QStringLiteral("base"));
    const std::optional<QString> key = args.take(QStringLiteral("key"));
    const std::optional<QString> answersOut = args.take(QStringLiteral("answers-out"));
    const bool templateAnywhere = args.takeFlag(QStringLiteral("template-anywhere"));
    const quint32 seed = takeSeed(seedText);
    // Starts false, unlike in runCompileCommand, and so makes --ticket required: without it toInt
    // does not run and the usage error below is thrown with an empty value.
    bool ok = false;
    const int ticket = ticketText ? ticketText->toInt(&ok) : 0;
    if (!ok)
        throw UsageError(CompilerTexts::badNumber.arg(QStringLiteral("--ticket"),
                                                      ticketText.value_or(QString())));
    const QStringList positional = args.positional();
    if (positional.size() != 2)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("redraw")));
    const QString ticketsPath = positional[0];
    if (!QFileInfo(ticketsPath).isFile())
        throw VarnoqError(CliTexts::noSuchFile.arg(QDir::toNativeSeparators(ticketsPath)));

    const QString baseDir = base ? withSeparator(*base) : AppFolders::baseDir();
    const OptionsRec options = readOptions(AppFolders::optionsFile(baseDir));
    // There is no --selected here; the row is passed as 0.
    CompileRequest request = projectRequest(positional[1], baseDir, options, 0);
    request.templateAnywhere = templateAnywhere;
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    DocumentFile::load(doc, ticketsPath);
    ExamKit kit = ExamKit::fromDocument(doc, request);
    kit.redraw(doc, ticket, seed);
    // Reached only if the redraw did not throw, so a refused ticket number or project leaves the
    // file as it was.
    DocumentFile::save(doc, ticketsPath);
    io.out << CompilerTexts::ticketRedrawn.arg(ticket).arg(seed) << '\n';
    io.out << CompilerTexts::ticketsWritten.arg(QDir::toNativeSeparators(ticketsPath)) << '\n';
    // Comes after the redraw and uses the same kit.
    writeKit(kit, key, answersOut, io);
    return 0;
}

int runQuestionsCommand(const QStringList& argList, CliStreams io)
{
    CliArgs args(argList);
    // Read just for HideAnswer, the default when --answers is not given. This command takes no
    // --base, so the folder is the one AppFolders names.
    const OptionsRec options = readOptions(AppFolders::optionsFile(AppFolders::baseDir()));
    const bool cut = takeAnswers(args, options.HideAnswer);
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("questions")));
    const QString path = positional.first();
    if (!QFileInfo(path).isFile())
        throw VarnoqError(CliTexts::noSuchFile.arg(QDir::toNativeSeparators(path)));
    QTextDocument holder;
    holder.setUndoRedoEnabled(false);
    DocumentFile::load(holder, path);
    const int count = Holder::lineCount(holder);
    // Lines of the holder are numbered from 0, and each gives one line of output.
    for (int i = 0; i < count; ++i)
        io.out << QuestionReader::questionText(holder, i, cut) << '\n';
    io.out.flush();
    return 0;
}

// One bad path does not stop the rest: it is reported, counted as 0 and remembered in the exit
// status, and the loop goes on.
int runCountCommand(const QStringList& argList, CliStreams io)
{
    const QStringList paths = CliArgs(argList).positional();
    if (paths.isEmpty())
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("count")));
    int status = 0;
    for (const QString& path : paths) {
        // A missing file counts 0, as in the project's file list; say so, and
        // read nothing: a pipe or a device under the name is not a file either.
        int count = 0;
        const QString shown = OutsideText::oneLine(QDir::toNativeSeparators(path), 300);
        // Existence is asked first so that the two refusals keep their own messages.
        if (!QFileInfo::exists(path)) {
            io.err << CliTexts::noSuchFile.arg(shown) << '\n';
            status = 1;
        } else if (!ReadFile::isRegular(path)) {
            io.err << CliTexts::notRegularFile.arg(shown) << '\n';
            status = 1;
        } else {
            count = QuestionReader::getStringCount(path);
        }
        // Each path gets its line, a count, a tab and the path as given, such as "12", tab,
        // "a.rtf". The shortened one-line form is used in the messages alone.
        io.out << count << '\t' << path << '\n';
    }
    io.out.flush();
    io.err.flush();
    return status;
}
