/*
 * Carries out the options and base commands. For options, the first argument picks the action:
 * show reads a record and prints it as indented JSON, while new starts from the default record,
 * applies the --set assignments in turn and writes the result. Faults in the command line are
 * thrown as UsageError and unsuitable input files as VarnoqError, so a return from either command
 * means success. The base command only prints the settings folder.
 */
#include "base/AppFolders.h"
#include "base/DataFile.h"
#include "base/OptionsRec.h"
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The match is exact and case-sensitive, so "True", "yes" and an empty text all throw. The name
// serves only to word the message.
bool boolValue(const QString& name, const QString& text)
{
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    throw UsageError(CliTexts::badFieldValue.arg(name, text));
}

void setOption(OptionsRec& rec, const QString& assignment)
{
    // The split is at the first equals sign, so "LastProject=a=b" gives the name LastProject and
    // the text "a=b". A result of -1 means there is no sign and 0 means the name is empty; both
    // are refused.
    const int eq = int(assignment.indexOf(QLatin1Char('=')));
    if (eq <= 0)
        throw UsageError(CliTexts::badSetArgument.arg(assignment));
    const QString name = assignment.left(eq);
    const QString text = assignment.mid(eq + 1);
    if (name == QLatin1String("HideAnswer")) {
        rec.HideAnswer = boolValue(name, text);
    } else if (name == QLatin1String("ShortPath")) {
        rec.ShortPath = boolValue(name, text);
    } else if (name == QLatin1String("StartLoad")) {
        rec.StartLoad = boolValue(name, text);
    } else if (name == QLatin1String("Algorithm")) {
        // Comparing the text itself also refuses forms such as "01" or "+1", and it guarantees
        // that the narrowing to quint8 below only ever sees 1 or 2.
        if (text != QLatin1String("1") && text != QLatin1String("2"))
            throw UsageError(CliTexts::badFieldValue.arg(name, text));
        rec.Algorithm = quint8(text.toInt());
    } else if (name == QLatin1String("LastProject")) {
        rec.LastProject = text;
    } else {
        throw UsageError(CliTexts::unknownOptionField.arg(name));
    }
}

QString optionsJson(const OptionsRec& rec)
{
    const PreviewRec& p = rec.Preview;
    const QJsonObject preview{{QStringLiteral("Copies"), p.Copies},
                              {QStringLiteral("Orient"), p.Orient},
                              {QStringLiteral("Numering"), p.Numering},
                              {QStringLiteral("Columns"), p.Columns},
                              {QStringLiteral("Scale"), p.Scale},
                              {QStringLiteral("LeftMargin"), p.LeftMargin},
                              {QStringLiteral("RightMargin"), p.RightMargin},
                              {QStringLiteral("TopMargin"), p.TopMargin},
                              {QStringLiteral("BottomMargin"), p.BottomMargin}};
    // QJsonObject keeps its keys sorted, so the printed order is alphabetical, starting with
    // Algorithm, whatever the order here. The Preview values are shown, but setOption knows no
    // names for them.
    const QJsonObject json{{QStringLiteral("HideAnswer"), rec.HideAnswer},
                           {QStringLiteral("ShortPath"), rec.ShortPath},
                           {QStringLiteral("StartLoad"), rec.StartLoad},
                           {QStringLiteral("Algorithm"), int(rec.Algorithm)},
                           {QStringLiteral("LastProject"), rec.LastProject},
                           {QStringLiteral("Preview"), preview}};
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
}

} // namespace

// varnoqc options new FILE.dat [--set FIELD=VALUE]...: the options file from
// the defaults with the given fields; varnoqc options show FILE.dat.
int runOptionsCommand(const QStringList& args, CliStreams io)
{
    if (args.isEmpty())
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("options")));
    CliArgs rest(args.mid(1));
    if (args.first() == QLatin1String("show")) {
        const QStringList positional = rest.positional();
        if (positional.size() != 1)
            throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("options show")));
        const QString path = positional.first();
        // A negative size stands for a missing file and is tested first, so that case gets its own
        // message.
        if (DataFile::getFileSize(path) < 0)
            throw VarnoqError(CliTexts::noSuchFile.arg(QDir::toNativeSeparators(path)));
        // The suffix test is case-sensitive: a name ending in ".DAT" is refused.
        if (!DataFile::isValidDataFile(path) || !path.endsWith(QLatin1String(".dat")))
            throw VarnoqError(CliTexts::notOptionsFile.arg(QDir::toNativeSeparators(path)));
        io.out << optionsJson(readOptions(path));
        io.out.flush();
        return 0;
    }
    if (args.first() == QLatin1String("new")) {
        const QStringList sets = rest.takeAll(QStringLiteral("set"));
        const QStringList positional = rest.positional();
        if (positional.size() != 1)
            throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("options new")));
        // The record is changed in memory only and written after every assignment has been
        // accepted, so a bad --set leaves the target untouched. When a field is set twice, the
        // last value wins.
        OptionsRec rec = defaultOptionsRec(defaultPreviewRec());
        for (const QString& assignment : sets)
            setOption(rec, assignment);
        writeOptions(positional.first(), rec);
        return 0;
    }
    throw UsageError(CliTexts::unknownCommand.arg(QStringLiteral("options ") + args.first()));
}

int runBaseCommand(const QStringList& argList, CliStreams io)
{
    if (!CliArgs(argList).positional().isEmpty())
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("base")));
    io.out << QDir::toNativeSeparators(AppFolders::baseDir()) << '\n';
    io.out.flush();
    return 0;
}
