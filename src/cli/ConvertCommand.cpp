#include "cli/CliCommand.h"
#include "base/AppFolders.h"
#include "cli/CliTexts.h"
#include "cli/PrintOptions.h"
#include "formula/FormulaObject.h"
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
    auto doc = std::make_unique<QTextDocument>();
    DocumentFile::load(*doc, in);
    // A PDF is the sheets as printing lays them out with the saved settings.
    if (QFileInfo(out).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        FormulaObject::adoptFormulas(doc.get()); // drawn as the editor draws them
        CliArgs none({});
        writePrintPdf(std::move(doc), takePrintOptions(none, AppFolders::baseDir()), out);
        return 0;
    }
    DocumentFile::save(*doc, out);
    return 0;
}
