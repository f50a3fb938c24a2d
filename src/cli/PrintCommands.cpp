/*
 * Lays a document out in sheets and sends them to a PDF or a printer, or just prints how many
 * there are. The layout options start from the preview record in the base folder's options file
 * and are then overridden by the command line. Each command passes those options and the loaded
 * document to preparePrintLayout, which paginates before the range is set. The commands differ in
 * the page device under the layout: a fixed page for the PDF and the count, the printer's own for
 * paper.
 */
#include "base/AppFolders.h"
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "base/ReadFile.h"
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"
#include "cli/PrintOptions.h"
#include "formula/FormulaObject.h"
#include "print/PageDevice.h"
#include "print/PrintTexts.h"
#include "print/PrinterOutput.h"
#include "print/SheetLayout.h"
#include "print/SheetPdf.h"
#include "richtext/DocumentFile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace {

// Accepts a whole decimal number only and does not limit its range; callers that need limits test
// them afterwards. The option name is used just for the message.
int number(const QString& option, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw UsageError(CliTexts::badOptionNumber.arg(option, text));
    return value;
}

// A relative folder is resolved against the current one: "base" inside /home/u becomes
// "/home/u/base/". A root that already ends in a slash is left alone.
QString withSeparator(const QString& dir)
{
    QString path = QFileInfo(dir).absoluteFilePath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool startsAsRtf(const QByteArray& bytes)
{
    // A UTF-8 byte order mark takes three bytes, and blanks after it are skipped too. The index
    // never passes the size, so slicing is valid even for empty input, which then counts as not
    // RTF.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

// Text in Windows-1251 or UTF-8 has no control bytes but tabs, line ends and
// page breaks; a program or a picture has them early on.
bool looksBinary(const QByteArray& bytes)
{
    // Only the first 64 KiB are examined, which bounds the cost for large files. A zero byte
    // counts as a control byte, so UTF-16 text with Latin letters is taken for binary.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 64 * 1024);
    for (qsizetype i = 0; i < n; ++i) {
        // Where char is signed, Cyrillic bytes from 0x80 up would be negative and fall below 0x20;
        // the cast keeps them from being mistaken for control bytes.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return true;
    }
    return false;
}

// What is printed must be a document: a file named as RTF that is none, or
// a binary file under any name, would print pages of noise.
std::unique_ptr<QTextDocument> loadDocument(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.isFile())
        throw VarnoqError(CliTexts::noSuchFile.arg(shown));
    const QByteArray bytes = ReadFile::whole(path);
    // Content that begins as RTF is accepted under any name. Otherwise the suffix is tested before
    // the bytes, so a binary file named .rtf is reported as not being RTF.
    if (!startsAsRtf(bytes)) {
        if (info.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
            throw VarnoqError(CliTexts::notRtf.arg(shown));
        if (looksBinary(bytes))
            throw VarnoqError(CliTexts::binaryFile.arg(shown));
    }
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    DocumentFile::read(*doc, bytes, path);
    // Formulas are drawn from their Office Math, as the editor shows them,
    // not by the picture other readers fall back on.
    FormulaObject::adoptFormulas(doc.get());
    return doc;
}

// Every sheet of the layout when no range was asked for.
void setRange(SheetLayout& layout, const PrintOptions& options)
{
    layout.FromPage = options.from.value_or(1);
    // The larger of the two keeps a lone --from from producing a reversed range: with 5 pages and
    // --from 7 the range is set to 7 to 7. PageCount must already be known, so this has to run
    // after pagination.
    layout.ToPage = options.to.value_or(std::max(layout.PageCount, layout.FromPage));
}

} // namespace

PrintOptions takePrintOptions(CliArgs& args, const QString& fallbackBase)
{
    PrintOptions options;
    // The base has to be settled first, since the options file found there supplies the values
    // that the later options replace.
    const std::optional<QString> base = args.take(QStringLiteral("base"));
    options.baseDir = base ? withSeparator(*base) : fallbackBase;
    options.settings =
        sheetSettingsFrom(readOptions(AppFolders::optionsFile(options.baseDir)).Preview);
    SheetSettings& s = options.settings;

    if (const auto columns = args.take(QStringLiteral("columns"))) {
        s.Columns = number(QStringLiteral("--columns"), *columns);
        if (s.Columns < 1 || s.Columns > 5)
            throw UsageError(CliTexts::badColumns.arg(*columns));
    }
    const bool landscape = args.takeFlag(QStringLiteral("landscape"));
    const bool portrait = args.takeFlag(QStringLiteral("portrait"));
    if (landscape && portrait)
        throw UsageError(CliTexts::bothOrientations);
    // With neither flag, the stored orientation stays. True means landscape.
    if (landscape || portrait)
        s.Orient = landscape;
    if (const auto margins = args.take(QStringLiteral("margins"))) {
        const QStringList parts = margins->split(QLatin1Char(','));
        // The flag both guards the indexing and ends the loop: "20,10,15" has three parts, so
        // nothing is parsed, and "20,x,15,10" stops at the second part.
        bool ok = parts.size() == 4;
        int values[4] = {};
        for (int i = 0; ok && i < 4; ++i) {
            values[i] = parts[i].trimmed().toInt(&ok);
            ok = ok && values[i] >= 0 && values[i] <= PreviewRec::maxMargin;
        }
        if (!ok)
            throw UsageError(CliTexts::badMargins.arg(*margins));
        // The order on the command line is left, top, right, bottom, so "20,10,15,5" gives a right
        // margin of 15 and a bottom one of 5.
        s.LeftMargin = values[0];
        s.TopMargin = values[1];
        s.RightMargin = values[2];
        s.BottomMargin = values[3];
    }
    const bool numbers = args.takeFlag(QStringLiteral("numbers"));
    const bool noNumbers = args.takeFlag(QStringLiteral("no-numbers"));
    if (numbers && noNumbers)
        throw UsageError(CliTexts::bothNumberings);
    if (numbers || noNumbers)
        s.Numering = numbers;
    // This is assigned unconditionally, unlike the settings above: without the flag, cut lines are
    // off.
    s.CutLines = args.takeFlag(QStringLiteral("cut-lines"));
    if (const auto from = args.take(QStringLiteral("from")))
        options.from = number(QStringLiteral("--from"), *from);
    if (const auto to = args.take(QStringLiteral("to")))
        options.to = number(QStringLiteral("--to"), *to);
    if (const auto copies = args.take(QStringLiteral("copies"))) {
        s.Copies = number(QStringLiteral("--copies"), *copies);
        if (s.Copies < 1)
            throw UsageError(CliTexts::badCopies.arg(*copies));
    }
    return options;
}

void preparePrintLayout(SheetLayout& layout, std::unique_ptr<QTextDocument> doc,
                        const PrintOptions& options)
{
    // The settings, page mark and document are all in place before paginate runs; setRange comes
    // last because it reads the resulting PageCount.
    layout.settings = options.settings;
    layout.PageMark = AppFolders::pageMarkLine();
    layout.setDocument(std::move(doc));
    layout.paginate();
    setRange(layout, options);
}

int writePrintPdf(std::unique_ptr<QTextDocument> doc, const PrintOptions& options,
                  const QString& pdf)
{
    FixedPageDevice device;
    SheetLayout layout(device);
    preparePrintLayout(layout, std::move(doc), options);
    const auto [from, to] = layout.printRange();
    // An empty range is refused before saveSheetsPdf is called, so no output is started for it.
    if (to < from)
        throw VarnoqError(nothingToPrintMessage(layout));
    return saveSheetsPdf(layout, pdf);
}

int runPrintCommand(const QStringList& argList, CliStreams io)
{
    CliArgs args(argList);
    const std::optional<QString> pdf = args.take(QStringLiteral("pdf"));
    const std::optional<QString> printerName = args.take(QStringLiteral("printer"));
    const PrintOptions options = takePrintOptions(args, AppFolders::baseDir());
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("print")));
    // Equal answers mean that both targets were given or neither was; exactly one is required. The
    // test precedes loading, so a wrong command line is reported without reading the document.
    if (pdf.has_value() == printerName.has_value())
        throw UsageError(CliTexts::printTarget);

    std::unique_ptr<QTextDocument> doc = loadDocument(positional.first());
    if (pdf) {
        const int pages = writePrintPdf(std::move(doc), options, *pdf);
        io.out << CliTexts::pdfWritten.arg(QDir::toNativeSeparators(*pdf)).arg(pages) << '\n';
        io.out.flush();
        return 0;
    }
    // A null info means the system knows no printer of this name. It is asked before a QPrinter is
    // set up with that name.
    if (QPrinterInfo::printerInfo(*printerName).isNull())
        throw VarnoqError(PrintTexts::noSuchPrinter.arg(*printerName));
    // Printer, device and layout are each built from the one before. Locals are destroyed in
    // reverse order, so the printer outlives the two that depend on it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(*printerName);
    PrinterDevice device(printer);
    SheetLayout layout(device);
    preparePrintLayout(layout, std::move(doc), options);
    if (const auto [from, to] = layout.printRange(); to < from)
        throw VarnoqError(nothingToPrintMessage(layout));
    const int sheets = PrinterOutput::print(layout, printer);
    io.out << CliTexts::printed.arg(*printerName).arg(sheets).arg(layout.settings.Copies) << '\n';
    io.out.flush();
    return 0;
}

int runPagesCommand(const QStringList& argList, CliStreams io)
{
    CliArgs args(argList);
    const PrintOptions options = takePrintOptions(args, AppFolders::baseDir());
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("pages")));
    // The same fixed page as for the PDF is used, so counting needs no printer. The number printed
    // is that of the whole layout; --from and --to are accepted but do not change it.
    FixedPageDevice device;
    SheetLayout layout(device);
    preparePrintLayout(layout, loadDocument(positional.first()), options);
    io.out << layout.PageCount << '\n';
    io.out.flush();
    return 0;
}
