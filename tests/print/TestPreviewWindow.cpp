/*
 * Drives the preview window and its settings dialog as a user would, by clicking buttons found by
 * name and comparing geometry, status texts and PDF files with worked numbers. A request carries
 * the document and settings into the window, which lays the sheets out on a device of fixed page
 * size, so the results depend on no real printer. Questions, messages and file names go through
 * scripted prompts: answers are queued before the click that needs them, and what was asked or
 * said is read afterwards. The settings dialog is replaced by a callback, and one test runs the
 * dialog by itself. The cut-line setting and the PDF folder are shared by the whole process, so
 * tests that change them also reset them.
 */
#include "PdfProbe.h"
#include "app/MainWindow.h"
#include "app/Workbench.h"
#include "base/Errors.h"
#include "print/DrawPanel.h"
#include "print/PageDevice.h"
#include "print/PreviewWindow.h"
#include "print/PrintPageDialog.h"
#include "print/PrintTexts.h"
#include "print/PrinterOutput.h"
#include "print/SheetLayout.h"
#include "support/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

// Paragraphs of fixed height: 54 fit a logical page with 10 mm margins.
void fill(QTextDocument& doc, int lines)
{
    // The cursor starts in the one empty paragraph a new document already has.
    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    // Fixed height makes the count of lines on a page independent of the fonts installed.
    block.setLineHeight(20, QTextBlockFormat::FixedHeight);
    for (int i = 1; i <= lines; ++i) {
        // Only the second and later lines open a paragraph. Doing it for the first too would leave
        // an empty one at the top and shift every page count that follows.
        if (i > 1)
            cursor.insertBlock();
        cursor.setBlockFormat(block);
        cursor.insertText(QStringLiteral("строка %1").arg(i));
    }
}

// The starting scale of 500 is the sheet's width in pixels in portrait; the tests step from it or
// replace it.
PreviewRequest request(const QTextDocument& doc, bool landscape, int columns)
{
    PreviewRequest r;
    // Only the address is kept, so the document must outlive the request and whatever still reads
    // through it.
    r.document = &doc;
    r.Title = QStringLiteral("Билеты.vop");
    r.settings.Orient = landscape;
    r.settings.Columns = columns;
    r.Scale = 500;
    return r;
}

// The scroll box shows 1200 pixels across, with no scroll bars.
void showWide(PreviewWindow& window)
{
    // The size is set after showing, and the pending events are run so that the layout has settled
    // before anything is measured.
    window.show();
    window.resize(1240, 1100);
    QCoreApplication::processEvents();
    // The centring numbers rest on this width. A failed comparison here is recorded but returns
    // only from this helper, so the calling test still runs on.
    QCOMPARE(window.scrollBox()->viewport()->width(), 1200);
}

} // namespace

// Each private slot is run as a test of its own, except initTestCase, which runs once before them,
// and the _data slots, which supply the rows for the test of the same name. A window is declared
// after the document, device and prompts it is given, so it is destroyed before them.
class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    // From here on QStandardPaths gives test locations, which keeps the user's own settings
    // folders out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void portraitSheetStandsCentred()
    {
        QTextDocument doc;
        fill(doc, 200);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        showWide(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Билеты.vop"));
        // Centred across 1200 pixels: (1200 - 500) / 2 = 350. The height follows the A4 page: 500
        // * 7016 / 4960 gives 707.
        QCOMPARE(window.prev()->geometry(), QRect(350, 5, 500, 707));
        // The shadow has the sheet's size and lies 5 pixels right of it and 5 below.
        QCOMPARE(window.shadow()->geometry(), QRect(355, 10, 500, 707));
        // With one sheet in view the second sheet's widget is shrunk to nothing.
        QCOMPARE(window.prevD()->size(), QSize(0, 0));
        QCOMPARE(window.statusText(0), PrintTexts::pageNumber + "1");
        // 200 lines at 54 a sheet fill three sheets and leave 38 lines for a fourth.
        QCOMPARE(window.statusText(1), PrintTexts::pageTotal + "4");
    }

    void zoomSteps()
    {
        QTextDocument doc;
        fill(doc, 10);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        showWide(window);
        QList<int> scales;
        // Six clicks, one more than there is room for: five steps of 80 lead from 500 to 100, and
        // the sixth must stay at that floor.
        for (int i = 0; i < 6; ++i) {
            window.button("tbMinus")->click();
            scales << window.scale();
        }
        QCOMPARE(scales, (QList<int>{420, 340, 260, 180, 100, 100}));
        window.button("tbPlus")->click();
        QCOMPARE(window.scale(), 180);
        // In portrait the scale is the width of the sheet itself.
        QCOMPARE(window.prev()->width(), 180);
    }

    void navigationAndTwoSheets()
    {
        QTextDocument doc;
        fill(doc, 54 * 6); // six sheets of one logical page
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        showWide(window);
        window.button("tbForward")->click();
        QCOMPARE(window.currentPage(), 6);
        // Already on the last sheet, so going on must change neither the number nor the status
        // text.
        window.button("tbNext")->click();
        QCOMPARE(window.currentPage(), 6);
        QCOMPARE(window.statusText(0), PrintTexts::pageNumber + "6");
        // One step back gives sheet 5, then the jump to the start gives 1.
        window.button("tbPrev")->click();
        window.button("tbBack")->click();
        QCOMPARE(window.currentPage(), 1);
        for (int i = 0; i < 3; ++i)
            window.button("tbNext")->click();
        window.button("tbScaleD")->click();
        QVERIFY(window.twoPage());
        // Three steps from sheet 1 reach sheet 4, so the pair is 4 and 5. The two spaces before
        // the second number belong to the text.
        QCOMPARE(window.statusText(0), QStringLiteral("Страницы номер 4 и  5"));
        QCOMPARE(window.prevD()->layout().Sheet, 5);
        // The second sheet is drawn 2 pixels narrower than the scale of 500.
        QCOMPARE(window.prevD()->width(), 500 - 2);
        // The optimal scale keeps the two-sheet view in portrait.
        window.button("tbOptimum")->click();
        QCOMPARE(window.scale(), 356);
        QVERIFY(window.twoPage());
    }

    void landscapeOptimum()
    {
        QTextDocument doc;
        fill(doc, 10);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewRequest r = request(doc, true, 2);
        r.Scale = 0; // from the options file: the optimal scale at the first sizing
        PreviewWindow window(r, device, nullptr, prompts);
        showWide(window);
        QCOMPARE(window.scale(), 492);
        // In landscape the scale measures the height, not the width, so it is always the shorter
        // side of the sheet that equals it.
        QCOMPARE(window.prev()->height(), 492);
        // The two-sheet view is for portrait only; in landscape the click leaves a single sheet.
        window.button("tbScaleD")->click();
        QVERIFY(!window.twoPage());
    }

    void emptyDocument()
    {
        QTextDocument doc;
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        showWide(window);
        // The sheet number stays at 1 even though the total is 0, so the current page is never
        // zero.
        QCOMPARE(window.statusText(0), PrintTexts::pageNumber + "1");
        QCOMPARE(window.statusText(1), PrintTexts::pageTotal + "0");
        window.button("tbNext")->click();
        QCOMPARE(window.currentPage(), 1);
        window.button("tbPrint")->click(); // prints nothing, asks nothing, says so
        QVERIFY(prompts.questions.isEmpty());
        QCOMPARE(prompts.messages, QStringList{PrintTexts::nothingToPrint});
    }

    // Opened as it is, without a resize from outside: the sheet stands in the
    // middle of the scroll box once the window has its size.
    void opensCentred()
    {
        QTextDocument doc;
        fill(doc, 10);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const int viewport = window.scrollBox()->viewport()->width();
        // The sheet and its shadow must fit with room to spare, or the centring formula below
        // would prove nothing.
        QVERIFY(viewport > window.prev()->width() + 10);
        QCOMPARE(window.prev()->x(), (viewport - window.prev()->width()) / 2);
        QCOMPARE(window.shadow()->x(), window.prev()->x() + 5);
    }

    // The buttons show pictures: a screen reader reads their hints, and the
    // pictures say what the buttons do, from the theme or our own.
    void buttonsNamedAndDrawn()
    {
        QTextDocument doc;
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        int count = 0;
        for (const char* name : {"tbPrint", "tbScale", "tbScaleD", "tbPlus", "tbMinus",
                                 "tbOptimum", "tbNext", "tbBack", "tbForward", "tbPrev",
                                 "tbOffset", "tbPdf"}) {
            QToolButton* button = window.button(name);
            QVERIFY(button);
            QVERIFY(!button->toolTip().isEmpty());
            QCOMPARE(button->accessibleName(), button->toolTip());
            QVERIFY(!button->icon().isNull());
            ++count;
        }
        // Guards the list itself: a name dropped from it would otherwise go unnoticed.
        QCOMPARE(count, 12);
        QCOMPARE(window.button("tbPrint")->accessibleName(), PrintTexts::hintPrint);
        // Without an icon theme our own pictures stand in; the other buttons
        // keep the style's.
        if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon("zoom-in")) {
            // An icon taken from a theme carries its theme name, so an empty name shows that the
            // picture came from elsewhere.
            QCOMPARE(window.button("tbPlus")->icon().name(), QString());
            QVERIFY(!window.button("tbPlus")->icon().pixmap(20, 20).isNull());
            // Different keys show that plus and minus do not share one picture.
            QVERIFY(window.button("tbPlus")->icon().cacheKey() !=
                    window.button("tbMinus")->icon().cacheKey());
        }
    }

    // A range beyond the last sheet, or margins that leave no room, print
    // nothing and say why.
    void nothingToPrintSaysWhy()
    {
        QTextDocument doc;
        fill(doc, 54 * 3);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        showWide(window);
        // The callback stands in for the modal dialog: it edits the values it is handed, and
        // returning true counts as accepting them.
        window.setPrintPageRunner([](PrintPageValues& v) {
            v.Range = PrintRange::PageNums;
            v.FromPage = 5;
            v.ToPage = 9;
            v.PrintNow = true;
            return true;
        });
        window.button("tbOffset")->click();
        // The message is filled in the order sheets present, first asked, last asked: 3, 5 and 9.
        QCOMPARE(prompts.messages, QStringList{PrintTexts::sheetsOutOfRange.arg(3).arg(5).arg(9)});
        QVERIFY(prompts.questions.isEmpty()); // no offer of a PDF file either

        // Cleared so that the comparison below sees only what the second attempt says.
        prompts.messages.clear();
        window.setPrintPageRunner([](PrintPageValues& v) {
            // Together 400 mm, more than the 297 mm height of A4, so no line has room on any
            // sheet.
            v.TopMargin = 200;
            v.BottomMargin = 200;
            // The whole document is asked for, which leaves the margins as the sole reason to
            // refuse.
            v.Range = PrintRange::AllPages;
            v.PrintNow = true;
            return true;
        });
        window.button("tbOffset")->click();
        QCOMPARE(window.statusText(1), PrintTexts::pageTotal + "0" + PrintTexts::statusSeparator +
                                           PrintTexts::marginsTooLarge);
        QCOMPARE(prompts.messages,
                 QStringList{PrintTexts::nothingToPrintPrefix + PrintTexts::marginsTooLarge});
    }

    // Printing itself refuses the same two cases with the same reasons, and
    // the printer gets no document.
    void printerOutputSaysWhy_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QString>("message");
        QTest::newRow("beyond the last sheet")
            << 5 << 9 << 10 << PrintTexts::sheetsOutOfRange.arg(3).arg(5).arg(9);
        // Both ends lie below sheet 1, so there is nothing to limit the range to.
        QTest::newRow("before the first sheet")
            << -2 << 0 << 10 << PrintTexts::sheetsOutOfRange.arg(3).arg(-2).arg(0);
        // The range 1 to 3 would suit the text at ordinary margins; here no sheet exists at all,
        // and the message must name the margins rather than the range.
        QTest::newRow("margins leave no room")
            << 1 << 3 << 200 << PrintTexts::nothingToPrintPrefix + PrintTexts::marginsTooLarge;
    }

    void printerOutputSaysWhy()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, margin);
        QFETCH(QString, message);
        QTextDocument doc;
        fill(doc, 54 * 3);
        FixedPageDevice device;
        SheetLayout layout(device);
        // The margins go in before paginate, which counts the sheets with them: 162 lines make
        // three sheets at 10 mm and none at 200 mm.
        layout.settings.TopMargin = margin;
        layout.settings.BottomMargin = margin;
        layout.setDocument(doc);
        layout.paginate();
        layout.FromPage = from;
        layout.ToPage = to;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("printed.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Stays empty if nothing is thrown, so a print that wrongly succeeds fails the comparison
        // with the expected message.
        QString thrown;
        try {
            PrinterOutput::print(layout, printer);
        } catch (const VarnoqError& e) {
            thrown = e.message();
        }
        QCOMPARE(thrown, message);
        // The folder is new, so a file found here could only come from this print having begun.
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void settingsDialogAppliesAndPrints()
    {
        QTextDocument doc;
        fill(doc, 300);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewRequest r = request(doc, true, 2);
        // Characters 0 to 5 are "строк", the first word without its last letter; the PDF checks at
        // the end rely on that cut.
        r.FromChar = 0;
        r.ToChar = 5;
        PreviewWindow window(r, device, nullptr, prompts);
        showWide(window);
        // Moves to sheet 2, so that the page numbers offered to the dialog can be told from the
        // default start.
        window.button("tbNext")->click();
        PrintPageValues shown;
        window.setPrintPageRunner([&](PrintPageValues& v) {
            // Copied before the edits below, so it holds what the dialog would have shown on
            // opening.
            shown = v;
            v.Columns = 1;
            v.Orient = false;
            v.Range = PrintRange::AllPages;
            v.PrintNow = true;
            return true;
        });
        // No printer here: printing offers the PDF file.
        QTemporaryDir dir;
        // Queued before the click, because the whole run from dialog to written file happens
        // inside it.
        prompts.answers.push_back(Prompts::Answer::Yes);
        // Given without an extension; the file is looked for below as all.pdf, so the window must
        // add it.
        prompts.fileNames.push_back(dir.filePath("all"));
        window.button("tbOffset")->click();
        // The selection made as the preview opened preselects "Выделенный текст";
        // the sheet numbers start at the sheet shown.
        QCOMPARE(shown.Range, PrintRange::Selection);
        QCOMPARE(shown.FromPage, 2);
        QCOMPARE(shown.ToPage, 2);
        QCOMPARE(shown.Columns, 2);
        QVERIFY(shown.Orient);
        // Accepting the new layout returns to sheet 1 and, now in portrait, to the optimal scale
        // of 356.
        QCOMPARE(window.currentPage(), 1);
        QCOMPARE(window.scale(), 356);
        const int sheets = window.prev()->layout().PageCount;
        QCOMPARE(sheets, 6); // 300 lines, 54 a sheet
        QCOMPARE(prompts.questions, QStringList{PrintTexts::noPrinterUsePdf});
        QCOMPARE(PdfProbe::pageCount(dir.filePath("all.pdf")), sheets);

        // "Отмена" changes nothing.
        window.button("tbNext")->click();
        // The values are changed and then refused. The window must take nothing from them: it
        // stays on sheet 2 with one column.
        window.setPrintPageRunner([](PrintPageValues& v) {
            v.Columns = 5;
            return false;
        });
        window.button("tbOffset")->click();
        QCOMPARE(window.currentPage(), 2);
        QCOMPARE(window.settings().Columns, 1);

        // "Выделенный текст": one sheet numbered as the "с" box says.
        window.setPrintPageRunner([](PrintPageValues& v) {
            v.Range = PrintRange::Selection;
            v.FromPage = 7;
            v.Numering = true;
            // Accepting without printing only redraws the preview, so no prompt has to be queued
            // for this click.
            v.PrintNow = false;
            return true;
        });
        window.button("tbOffset")->click();
        QVERIFY(window.prev()->layout().settings.SelectionOnly);
        QCOMPARE(window.prev()->layout().PageCount, 1);
        // A selection is a single sheet, so the range shrinks to its first number: 7 to 7.
        QCOMPARE(window.prev()->layout().printRange(), std::make_pair(7, 7));
        // This name already has its extension, which must not be added a second time.
        prompts.fileNames.push_back(dir.filePath("sel.pdf"));
        window.button("tbPdf")->click();
        QCOMPARE(PdfProbe::pageCount(dir.filePath("sel.pdf")), 1);
        const QString text = PdfProbe::pageText(dir.filePath("sel.pdf"), 1);
        QVERIFY(text.contains("строк"));
        QVERIFY(!text.contains("строка 2"));
        // The selected letters contain no digit, so the 7 can come only from the sheet number.
        QVERIFY(text.contains("7"));
    }

    void cutLinesAreKept()
    {
        // The setting outlives the window. It is set here as well as at the end, since a failed
        // check returns at once and would skip the last line.
        Preview::setCutLines(false);
        QTextDocument doc;
        fill(doc, 10);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 2), device, nullptr, prompts);
        window.setPrintPageRunner([](PrintPageValues& v) {
            v.CutLines = true;
            return true;
        });
        window.button("tbOffset")->click();
        // Accepting must reach both places: the shared setting that later previews start from, and
        // the layout now on screen.
        QVERIFY(Preview::cutLines());
        QVERIFY(window.prev()->layout().settings.CutLines);
        Preview::setCutLines(false);
    }

    // The PDF is proposed under the document's name, in the folder the last
    // PDF went to (the document's own the first time); the status bar names
    // the file written.
    void pdfProposedBesideTheLastOne()
    {
        QTemporaryDir dir;
        // Both folders have to exist: the document's own is proposed first, and the PDF is written
        // into the other.
        QDir(dir.path()).mkpath("Билеты");
        QDir(dir.path()).mkpath("Печать");
        // Forgets any folder remembered earlier in the process, so the first proposal falls back
        // to the document's folder.
        Preview::setPdfFolder(QString());
        QTextDocument doc;
        fill(doc, 10);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewRequest r = request(doc, false, 1);
        r.DocumentPath = dir.filePath("Билеты/Экзамен 1.vop");
        PreviewWindow window(r, device, nullptr, prompts);
        showWide(window);
        // Two answers for two clicks: a name without extension, then an empty one that stands for
        // cancelling.
        prompts.fileNames = {dir.filePath("Печать/лист"), QString()};
        window.button("tbPdf")->click();
        QCOMPARE(prompts.messages, QStringList());
        QCOMPARE(PdfProbe::pageCount(dir.filePath("Печать/лист.pdf")), 1);
        QCOMPARE(window.statusText(2), PrintTexts::pdfSaved.arg("лист.pdf"));
        window.button("tbPdf")->click(); // cancelled
        // The second proposal takes the folder of the file just written but keeps the document's
        // name, not the name chosen for that file.
        QCOMPARE(prompts.saveProposals, (QStringList{dir.filePath("Билеты/Экзамен 1.pdf"),
                                                     dir.filePath("Печать/Экзамен 1.pdf")}));
        // A cancelled save leaves the status of the last written file in place.
        QCOMPARE(window.statusText(2), PrintTexts::pdfSaved.arg("лист.pdf"));
        Preview::setPdfFolder(QString());
    }

    void closeButtonKeepsSettings()
    {
        QTextDocument doc;
        fill(doc, 10);
        FixedPageDevice device;
        ScriptedPrompts prompts;
        PreviewWindow window(request(doc, false, 1), device, nullptr, prompts);
        showWide(window);
        window.button("tbPlus")->click();
        window.button("tbClose")->click();
        // The result tells the caller whether to keep the settings: accepted through the button,
        // rejected when the window is simply closed.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.scale(), 580);
        PreviewWindow other(request(doc, false, 1), device, nullptr, prompts);
        other.show();
        other.close();
        QCOMPARE(other.result(), int(QDialog::Rejected));
    }

    // "Предпросмотр" is there while the editor holds a line; its close button
    // hands the settings to the options record.
    void mainWindowCommand()
    {
        QTemporaryDir base;
        ScriptedPrompts prompts;
        MainWindow window(base.path() + "/", &prompts);
        QAction* preview = window.command("PrintDlg");
        QVERIFY(preview);
        QCOMPARE(preview->text(), QStringLiteral("Предпросмотр"));
        QVERIFY(!preview->isEnabled());
        window.editor()->setPlainText("Вопрос");
        QVERIFY(preview->isEnabled());
        // Read before the preview opens, because closing it by its button overwrites the record.
        const int scale = window.workbench().options().Preview.Scale;
        // Has to be queued before the trigger, which does not return until the modal preview
        // closes. The timer then fires inside the preview's own event loop and finds it as the
        // active modal widget.
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            shown->button("tbPlus")->click();
            shown->button("tbClose")->click();
        });
        preview->trigger();
        // A stored scale of 0 opens at the optimum, so one step up gives 356 + 80 = 436; any other
        // stored scale just grows by 80.
        QCOMPARE(window.workbench().options().Preview.Scale, (scale > 0 ? scale : 356) + 80);
        window.editor()->clear();
        QVERIFY(!preview->isEnabled());
    }

    void dialogControls_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("back");
        // The item is the column count limited to 1..5, less one, as the buttons are numbered from
        // 0. So 0 selects item 0 and reads back as 1, while 7 selects item 4 and reads back as 5.
        QTest::newRow("0 shows Одна") << 0 << 0 << 1;
        QTest::newRow("3") << 3 << 2 << 3;
        QTest::newRow("7 shows Пять") << 7 << 4 << 5;
    }

    void dialogControls()
    {
        QFETCH(int, columns);
        QFETCH(int, item);
        QFETCH(int, back);
        PrintPageDialog dialog;
        PrintPageValues v;
        v.Columns = columns;
        v.Orient = true;
        v.FromPage = -3; // the boxes take any number
        v.ToPage = 99;
        dialog.load(v);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("НАСТРОЙКА ПЕЧАТИ"));
        QCOMPARE(dialog.columnsGroup()->checkedId(), item);
        QCOMPARE(dialog.columnsGroup()->button(item)->text(), PrintTexts::columnNames[item]);
        QCOMPARE(dialog.rangeGroup()->button(1)->text(),
                 QStringLiteral("Страницы") + QString(3, ' ') + "с" + QString(22, ' ') + "по");
        QCOMPARE(dialog.orientGroup()->checkedId(), 1);
        QCOMPARE(dialog.fromBox()->value(), -3);
        QCOMPARE(dialog.printButton()->text(), QStringLiteral("Печать"));
        QCOMPARE(dialog.previewButton()->text(), QStringLiteral("Просмотр"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Отмена"));
        QCOMPARE(dialog.printerButton()->text(), QStringLiteral("Свойства принтера"));
        QCOMPARE(dialog.cutLinesBox()->text(), QStringLiteral("Линии разреза"));
        // The values are read back from the controls, so a count outside the choices does not
        // survive loading.
        QCOMPARE(dialog.values().Columns, back);

        bool printerOpened = false;
        dialog.setPrinterDialog([&] { printerOpened = true; });
        dialog.show();
        dialog.printerButton()->click();
        QVERIFY(printerOpened);
        // Opening the printer's properties is a side step: the settings dialog must stay open for
        // the choice that follows.
        QVERIFY(dialog.isVisible());
        dialog.printButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.values().PrintNow);
        // Accepting has hidden the dialog, so it is loaded and shown again before the next button
        // is tried.
        dialog.load(v);
        dialog.show();
        dialog.previewButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.values().PrintNow);
        dialog.show();
        dialog.cancelButton()->click();
        // The result was accepted a moment ago, so this proves that cancelling replaces it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestPreviewWindow)
#include "TestPreviewWindow.moc"
