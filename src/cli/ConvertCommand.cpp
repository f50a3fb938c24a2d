#include "cli/CliCommand.h"
#include "cli/CliTexts.h"
#include "richtext/DocumentFile.h"

#include <QFileInfo>
#include <QTextDocument>

// varnoqc convert IN OUT: IN read by the program's file rule, OUT written by
// its extension (".txt" plain text, anything else RTF).
int runConvertCommand(const QStringList& args, CliStreams io)
{
    Q_UNUSED(io);
    const QStringList files = CliArgs(args).positional();
    if (files.size() != 2)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("convert")));
    const QString& in = files[0];
    const QString& out = files[1];
    // PDF needs the page layout of printing, which this command does not have yet.
    if (QFileInfo(out).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        throw VarnoqError(CliTexts::convertNoPdf);

    QTextDocument doc;
    DocumentFile::load(doc, in);
    DocumentFile::save(doc, out);
    return 0;
}
