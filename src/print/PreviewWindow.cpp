/*
 * Runs the print preview dialog: one sheet, or two side by side in portrait, with zoom, paging,
 * page setup, printing and PDF output. The left panel's layout is the master, holding the page
 * count and the settings that are printed, saved and handed back; the right panel mirrors it to
 * show the following page. Buttons change the scale, the current page or the settings, then place
 * the sheets and end in prevUpdate(), which lays out pages only where a page count is 0. Changed
 * settings therefore need markStale() before the next update. The Preview functions supply the
 * printer, the page and the stored choices around it.
 */
#include "print/PreviewWindow.h"

#include "base/CommandBoundary.h"
#include "base/Errors.h"
#include "base/Prompts.h"
#include "print/DrawPanel.h"
#include "print/PageDevice.h"
#include "print/PrintTexts.h"
#include "print/PrinterOutput.h"
#include "print/SheetPdf.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Zoom steps and the optimal scales of the two orientations.
constexpr int zoomStep = 80;
constexpr int zoomFloor = 160;
constexpr int optimalLandscape = 492;
constexpr int optimalPortrait = 356;
// Space around the sheet on the scroll box, and the shadow's offset.
constexpr int sheetTop = 5;
constexpr int shadowOffset = 5;

// Renaming either key loses what users have stored under it: cut lines go back to off and the PDF
// folder to the default.
const QString cutLinesKey = QStringLiteral("Print/CutLines");
const QString pdfFolderKey = QStringLiteral("Print/PdfFolder");

// The desktop's icon for what a button does, our own where the theme has none.
QIcon themedIcon(int index)
{
    // Other numbers give a null icon, which makes addButton() take the style's icon from
    // buttonIcon() instead.
    const char* theme = nullptr;
    const char* own = nullptr;
    switch (index) {
    case 5: theme = "document-print"; own = "print"; break;
    case 13: theme = "zoom-in"; own = "zoom-in"; break;
    case 11: theme = "zoom-out"; own = "zoom-out"; break;
    case 14: theme = "zoom-fit-best"; own = "zoom-fit"; break;
    default: return QIcon();
    }
    return QIcon::fromTheme(QLatin1String(theme),
                            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(own))));
}

QStyle::StandardPixmap buttonIcon(int index)
{
    switch (index) {
    case 5: return QStyle::SP_DialogApplyButton;
    case 22: return QStyle::SP_FileIcon;
    case 23: return QStyle::SP_FileDialogDetailedView;
    case 13: return QStyle::SP_ArrowUp;
    case 11: return QStyle::SP_ArrowDown;
    case 14: return QStyle::SP_BrowserReload;
    case 18: return QStyle::SP_MediaSeekForward;
    case 19: return QStyle::SP_MediaSeekBackward;
    case 17: return QStyle::SP_MediaSkipForward;
    case 20: return QStyle::SP_MediaSkipBackward;
    case 15: return QStyle::SP_FileDialogContentsView;
    case 24: return QStyle::SP_DialogSaveButton;
    default: return QStyle::SP_DialogCloseButton;
    }
}

} // namespace

// Nothing is laid out here: the first pages come with the resize event that showing the window
// brings. The document is read again when two sheets are first shown, so it has to last as long as
// the window.
PreviewWindow::PreviewWindow(const PreviewRequest& request, PageDevice& device,
                             QPrinter* printer, Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_device(device), m_printer(printer), m_prompts(prompts),
      m_document(request.document), m_documentPath(request.DocumentPath), m_scale(request.Scale),
      m_cutLines(Preview::cutLines())
{
    namespace T = PrintTexts;
    setObjectName(QStringLiteral("fmPreview"));
    setWindowTitle(request.Title.isEmpty() ? T::previewCaption : request.Title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (QScreen* screen = QApplication::primaryScreen())
        setGeometry(screen->availableGeometry());

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setIconSize(QSize(20, 20));
    addButton("tbPrint", T::hintPrint, 5, &PreviewWindow::tbPrintClick);
    addButton("tbScale", T::hintScale, 22, &PreviewWindow::tbScaleClick);
    addButton("tbScaleD", T::hintScaleD, 23, &PreviewWindow::tbScaleDClick);
    addButton("tbPlus", T::hintPlus, 13, &PreviewWindow::tbPlusClick);
    addButton("tbMinus", T::hintMinus, 11, &PreviewWindow::tbMinusClick);
    addButton("tbOptimum", T::hintOptimum, 14, &PreviewWindow::tbOptimumClick);
    addButton("tbNext", T::hintNext, 18, &PreviewWindow::tbNextClick);
    addButton("tbBack", T::hintBack, 19, &PreviewWindow::tbBackClick);
    addButton("tbForward", T::hintForward, 17, &PreviewWindow::tbForwardClick);
    addButton("tbPrev", T::hintPrev, 20, &PreviewWindow::tbPrevClick);
    addButton("tbOffset", T::hintOffset, 15, &PreviewWindow::tbOffsetClick);
    addButton("tbPdf", T::hintPdf, 24, &PreviewWindow::tbPdfClick);
    // This list sets the order on the tool bar, and a button missing from it is made but not
    // placed there. Each name must match one given to addButton(), since value() returns null for
    // an unknown key.
    for (const char* name : {"tbPrint", "tbScale", "tbScaleD", "tbPlus", "tbMinus", "tbOptimum",
                             "tbNext", "tbBack", "tbForward", "tbPrev", "tbOffset", "tbPdf"})
        toolBar->addWidget(m_buttons.value(QLatin1String(name)));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("tbClose"));
    close->setText(T::closeButton);
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    close->setAutoRaise(true);
    // Closing counts as accepting, so execute() copies the settings back; leaving with Escape
    // rejects the dialog and drops them.
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    m_buttons.insert(close->objectName(), close);
    toolBar->addWidget(close);
    // The button that shows what a narrow window has no room for.
    if (auto* more = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(T::toolBarMore);

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrBox"));
    m_scrollBox->setAccessibleName(T::sheetsName);
    // placeCanvas() sizes the canvas; a resizable widget would be given its size by the scroll
    // area instead.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    m_canvas = new QWidget;
    m_canvas->setAutoFillBackground(true);
    QPalette background = m_canvas->palette();
    background.setColor(QPalette::Window,
                        palette().color(QPalette::Inactive, QPalette::Highlight).lighter(130));
    m_canvas->setPalette(background);
    // Made before the two panels because later siblings are stacked on top: the shadow has to lie
    // beneath the sheets.
    m_shadow = new QWidget(m_canvas);
    m_shadow->setObjectName(QStringLiteral("Pnl"));
    m_shadow->setAutoFillBackground(true);
    QPalette black = m_shadow->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_shadow->setPalette(black);
    m_prev = new DrawPanel(device, m_canvas);
    m_prev->setObjectName(QStringLiteral("Prev"));
    m_prevD = new DrawPanel(device, m_canvas);
    m_prevD->setObjectName(QStringLiteral("PrevD"));
    m_scrollBox->setWidget(m_canvas);
    // The viewport gets its size after the window's first sizing: the sheet
    // is centred again whenever it changes.
    m_scrollBox->viewport()->installEventFilter(this);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);
    // Taken by reference, so that the pointers in the member array itself are filled.
    for (QLabel*& label : m_status) {
        label = new QLabel(m_statusBar);
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        m_statusBar->addWidget(label);
    }
    m_saved = new QLabel(m_statusBar);
    m_saved->setObjectName(QStringLiteral("SavedStatus"));
    m_saved->setTextFormat(Qt::PlainText);
    m_statusBar->addPermanentWidget(m_saved);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(20, 0, 20, 0);
    middle->addWidget(m_scrollBox);
    layout->addLayout(middle, 1);
    layout->addWidget(m_statusBar);

    for (DrawPanel* panel : {m_prev, m_prevD}) {
        SheetLayout& sheet = panel->layout();
        sheet.font = request.TextFont;
        sheet.PageMark = request.PageMark;
        // The whole structure is copied first; after the lines below it would overwrite the
        // character range and the two switches set there.
        sheet.settings = request.settings;
        sheet.settings.FromChar = request.FromChar;
        sheet.settings.ToChar = request.ToChar;
        sheet.settings.SelectionOnly = false;
        sheet.settings.CutLines = m_cutLines;
    }
    // Copies matter to the left layout alone, the one that is printed; tbOffsetClick() follows the
    // same rule.
    m_prevD->layout().settings.Copies = 1;
    // Only the left sheet gets its text now. prevUpdate() loads the right one when two sheets are
    // first shown.
    if (m_document)
        m_prev->layout().setDocument(*m_document);
}

PreviewWindow::~PreviewWindow() = default;

// Makes a button and enters it in m_buttons under its name; the constructor puts it on the tool
// bar from there. The dialog owns the button.
QToolButton* PreviewWindow::addButton(const char* name, const QString& hint, int icon,
                                      void (PreviewWindow::*slot)())
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    const QIcon themed = themedIcon(icon);
    button->setIcon(themed.isNull() ? style()->standardIcon(buttonIcon(icon)) : themed);
    // A screen reader reads the hint: the buttons show pictures only.
    button->setAccessibleName(hint);
    button->setFixedSize(47, 25);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, slot);
    m_buttons.insert(button->objectName(), button);
    return button;
}

SheetSettings PreviewWindow::settings() const
{
    return m_prev->layout().settings;
}

QString PreviewWindow::statusText(int panel) const
{
    // Panel 2 is the label naming the saved PDF; any other value must be a valid index into
    // m_status.
    return panel == 2 ? m_saved->text() : m_status[panel]->text();
}

// A page count of 0 is the mark for "lay out again" that prevUpdate() looks for. Call this after
// changing settings and before the next update, or the old pages stay.
void PreviewWindow::markStale()
{
    m_prev->layout().PageCount = 0;
    m_prevD->layout().PageCount = 0;
}

void PreviewWindow::placeCanvas()
{
    // In the two-sheet view the shadow spans both sheets, so the right panel needs no part in
    // this. QRect::right() is the last pixel inside, hence the added 1: a shadow at 10 with width
    // 356 ends at 365, and the canvas needs 365 + 5 + 1 = 371. It is never smaller than the
    // viewport, so its colour fills the box.
    const QRect used = m_shadow->geometry() | m_prev->geometry();
    const QSize viewport = m_scrollBox->viewport()->size();
    m_canvas->resize(std::max(viewport.width(), used.right() + sheetTop + 1),
                     std::max(viewport.height(), used.bottom() + sheetTop + 1));
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves the sheets, without a new layout or a change of view. The event is passed on
    // afterwards, so the scroll area still gets it.
    if (watched == m_scrollBox->viewport() && event->type() == QEvent::Resize &&
        m_prev->width() > 0)
        m_twoPage ? placeSheetsD() : placeSheets();
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::prevScale()
{
    // Set before placing: resizing the canvas can bring scroll bars in or out, and the viewport's
    // resize event then chooses the placement by this flag. prevUpdate() reads it too.
    m_twoPage = false;
    placeSheets();
    prevUpdate();
}

void PreviewWindow::placeSheets()
{
    const QSize size = m_prev->setScale(m_scale);
    // Centres the sheet but keeps at least 5 pixels at the left. A sheet 356 wide in a viewport of
    // 1000 starts at 322; in one of 300 the result would be -28, so it starts at 5 and the box
    // scrolls.
    const int left = std::max(5, (m_scrollBox->viewport()->width() - size.width()) / 2);
    m_shadow->setGeometry(left + shadowOffset, sheetTop + shadowOffset, size.width(),
                          size.height());
    m_prev->setGeometry(left, sheetTop, size.width(), size.height());
    m_prevD->setGeometry(0, sheetTop, 0, 0);
    m_prevD->hide();
    placeCanvas();
}

void PreviewWindow::prevScaleD()
{
    m_twoPage = true;
    placeSheetsD();
    prevUpdate();
}

void PreviewWindow::placeSheetsD()
{
    const QSize size = m_prev->setScale(m_scale);
    const int w = size.width();
    const int h = size.height();
    // Centres the pair as one block: two sheets of 356 in a viewport of 1000 start at (1000 - 712)
    // / 2 = 144.
    const int left = std::max(5, (m_scrollBox->viewport()->width() - 2 * w) / 2);
    m_shadow->setGeometry(left + shadowOffset, sheetTop + shadowOffset, 2 * w, h);
    // One pixel narrower than its half, so a line of the black shadow shows between the sheets:
    // with a left edge of 144 and a width of 356 the sheet covers 144 to 498, the line is at 499
    // and the right sheet starts at 500.
    m_prev->setGeometry(left, sheetTop, w - 1, h);
    // The right panel needs no scale of its own, since its sheet is stretched over whatever size
    // it is given here.
    m_prevD->setGeometry(left + w, sheetTop, w - 2, h);
    m_prevD->show();
    placeCanvas();
}

void PreviewWindow::prevUpdate()
{
    namespace T = PrintTexts;
    // Override cursors stack, so each way out of this function has to reach the restore at its
    // end; an early return would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QLabel* label : m_status)
        label->setFixedWidth(width() / 3);
    SheetLayout& prev = m_prev->layout();
    SheetLayout& prevD = m_prevD->layout();
    // Page numbers start at 1. The right sheet takes the next number even on the last page, where
    // it lies past the page count.
    prev.Sheet = m_currentPage;
    prevD.Sheet = m_currentPage + 1;
    prevD.settings.Columns = prev.settings.Columns;
    m_status[0]->setText(T::pageNumber + QString::number(m_currentPage));
    // Turning pages or zooming reuses the pages already laid out. A layout that yields no pages
    // keeps its count at 0 and is tried again at each update.
    if (prev.PageCount == 0)
        prev.paginate();
    // The right-hand sheet is laid out only when it is shown.
    if (m_twoPage && prevD.PageCount == 0 && m_document) {
        // The text is loaded once and kept: markStale() resets the page count but not this flag,
        // so later layouts work on the text already there.
        if (!m_prevDHasText) {
            prevD.setDocument(*m_document);
            m_prevDHasText = true;
        }
        prevD.paginate();
    }
    // Painted at once rather than queued, so that drawing the sheet falls under the wait cursor
    // too.
    m_prev->repaint();
    if (m_twoPage) {
        m_prevD->repaint();
        m_status[0]->setText(T::pagesNumbers + QString::number(m_currentPage) + T::pagesAnd +
                             QString::number(m_currentPage + 1));
    }
    QString total = T::pageTotal + QString::number(prev.PageCount);
    // Explains a total of 0 when there is text but the margins leave no room for it; an empty
    // document shows the plain 0.
    if (prev.PageCount == 0 && m_document && !m_document->isEmpty() && !prev.pageHasRoom())
        total += T::statusSeparator + T::marginsTooLarge;
    m_status[1]->setText(total);
    QApplication::restoreOverrideCursor();
}

// Also brings the first layout when the window opens. A scale of 0 or less means none was given,
// so the optimal one is chosen; from then on resizing keeps the scale but returns to a single
// sheet.
void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layout does not depend on the window's size: it stays as it is.
    if (m_scale > 0)
        prevScale();
    else
        tbOptimumClick();
}

void PreviewWindow::tbScaleClick()
{
    prevScale();
}

void PreviewWindow::tbScaleDClick()
{
    // Two sheets are for portrait only; in landscape the button does nothing.
    if (!m_prev->layout().settings.Orient)
        prevScaleD();
}

void PreviewWindow::tbPlusClick()
{
    m_scale += zoomStep;
    m_twoPage ? prevScaleD() : prevScale();
}

void PreviewWindow::tbMinusClick()
{
    // The test comes before the step, so the last step may end below the floor: 356 goes to 276,
    // 196 and 116, then stays.
    if (m_scale > zoomFloor)
        m_scale -= zoomStep;
    m_twoPage ? prevScaleD() : prevScale();
}

void PreviewWindow::tbOptimumClick()
{
    // Landscape always falls back to one sheet, while portrait keeps the current view. Page setup
    // ends here too, so a change to landscape cannot leave two sheets showing.
    if (m_prev->layout().settings.Orient) {
        m_scale = optimalLandscape;
        m_twoPage = false;
    } else {
        m_scale = optimalPortrait;
    }
    m_twoPage ? prevScaleD() : prevScale();
}

// Moves by one page in the two-sheet view as well: pages 1 and 2 are followed by 2 and 3.
void PreviewWindow::tbNextClick()
{
    if (m_currentPage < m_prev->layout().PageCount)
        ++m_currentPage;
    prevUpdate();
}

void PreviewWindow::tbBackClick()
{
    if (m_currentPage > 1)
        --m_currentPage;
    prevUpdate();
}

// Jumps to the last page, where tbNextClick() takes one step. With no pages the current page stays
// 1.
void PreviewWindow::tbForwardClick()
{
    m_currentPage = std::max(1, m_prev->layout().PageCount);
    prevUpdate();
}

// Jumps to the first page; the single step back is tbBackClick().
void PreviewWindow::tbPrevClick()
{
    m_currentPage = 1;
    prevUpdate();
}

void PreviewWindow::tbPrintClick()
{
    SheetLayout& prev = m_prev->layout();
    // Replaces a page range left over from page setup by the full one. The count is current
    // because each update lays out stale pages.
    prev.FromPage = 1;
    prev.ToPage = prev.PageCount;
    printSheets();
}

// Serves the print button and page setup alike; both set the page range in the left layout before
// calling.
void PreviewWindow::printSheets()
{
    SheetLayout& prev = m_prev->layout();
    const auto [from, to] = prev.printRange();
    if (to < from) {
        // Nothing printed is said, with the reason.
        m_prompts.message(nothingToPrintMessage(prev));
        return;
    }
    runGuarded(m_prompts, [&] {
        if (m_printer && PrinterOutput::available()) {
            PrinterOutput::print(prev, *m_printer);
            // Leaves the guarded block only, so the repaint at the end still happens.
            return;
        }
        // Without a printer the sheets can still go to a PDF file.
        if (m_prompts.question(PrintTexts::noPrinterUsePdf, false) == Prompts::Answer::Yes)
            savePdf();
    });
    // Printing works on the same layout object the panel shows, so the panel is asked to draw its
    // sheet again.
    m_prev->update();
}

void PreviewWindow::tbPdfClick()
{
    SheetLayout& prev = m_prev->layout();
    // A selection chosen in page setup keeps the range set there; otherwise the whole document is
    // saved.
    if (!prev.settings.SelectionOnly) {
        prev.FromPage = 1;
        prev.ToPage = prev.PageCount;
    }
    runGuarded(m_prompts, [this] { savePdf(); });
}

// Reports an empty range by throwing, so callers run it inside runGuarded(). The check comes
// before the file dialog, so no name is asked for when there is nothing to save.
void PreviewWindow::savePdf()
{
    SheetLayout& prev = m_prev->layout();
    const auto [from, to] = prev.printRange();
    if (to < from)
        throw VarnoqError(nothingToPrintMessage(prev));
    QString path = m_prompts.saveFileName(PrintTexts::hintPdf, Preview::proposedPdf(m_documentPath),
                                          {PrintTexts::pdfFilter});
    if (path.isEmpty())
        return;
    // Added unless present in either case: "notes" becomes "notes.pdf" and "notes.txt" becomes
    // "notes.txt.pdf", while "notes.PDF" stays.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    saveSheetsPdf(prev, path);
    const QFileInfo written(path);
    // Reached only once the file is written: a save that throws changes neither the remembered
    // folder nor the status text.
    Preview::setPdfFolder(written.absolutePath());
    m_saved->setText(PrintTexts::pdfSaved.arg(written.fileName()));
    m_saved->setToolTip(QDir::toNativeSeparators(written.absoluteFilePath()));
}

bool PreviewWindow::runPrintPageDialog(PrintPageValues& values)
{
    // A runner, when set, replaces the whole dialog, and its result is treated as the user's
    // answer.
    if (m_printPageRunner)
        return m_printPageRunner(values);
    PrintPageDialog dialog(this);
    dialog.load(values);
    // Captures the local dialog by reference, which holds because the callback is used while
    // exec() below is running. The print dialog's result is not needed: it puts accepted choices
    // into the printer itself.
    dialog.setPrinterDialog([this, &dialog] {
        if (m_printer) {
            QPrintDialog printDialog(m_printer, &dialog);
            printDialog.exec();
        } else {
            m_prompts.message(PrintTexts::noPrinterUsePdf.section(QLatin1Char(':'), 0, 0));
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Copied only on acceptance, so cancelling leaves the caller's values as they were.
    values = dialog.values();
    return true;
}

void PreviewWindow::tbOffsetClick()
{
    SheetLayout& prev = m_prev->layout();
    // A reference to the member, so fields not filled in below, such as PrintNow, come up as they
    // were last left.
    PrintPageValues& v = m_pageValues;
    v.FromPage = m_currentPage;
    v.ToPage = m_currentPage;
    // What the dialog shows is the preview's own settings.
    const SheetSettings& s = prev.settings;
    v.LeftMargin = s.LeftMargin;
    v.RightMargin = s.RightMargin;
    v.TopMargin = s.TopMargin;
    v.BottomMargin = s.BottomMargin;
    v.Copies = s.Copies;
    v.Orient = s.Orient;
    v.Numering = s.Numering;
    v.Columns = s.Columns;
    v.CutLines = m_cutLines;
    // Text selected when the preview was opened makes the selection the proposed range.
    if (s.ToChar > s.FromChar)
        v.Range = PrintRange::Selection;
    if (!runPrintPageDialog(v))
        return;

    // The new settings can change the number of pages, so the old position may no longer exist.
    m_currentPage = 1;
    m_cutLines = v.CutLines;
    Preview::setCutLines(v.CutLines);
    // Both sheets must get the same values, or the right one would break its pages differently
    // from the left.
    for (DrawPanel* panel : {m_prev, m_prevD}) {
        SheetSettings& t = panel->layout().settings;
        t.Numering = v.Numering;
        t.Orient = v.Orient;
        t.LeftMargin = v.LeftMargin;
        t.RightMargin = v.RightMargin;
        t.TopMargin = v.TopMargin;
        t.BottomMargin = v.BottomMargin;
        // Keeps the column count between 1 and 5: 0 becomes 1 and 9 becomes 5.
        t.Columns = std::clamp(v.Columns, 1, 5);
        t.CutLines = v.CutLines;
    }
    prev.settings.Copies = v.Copies;
    prev.settings.SelectionOnly = false;
    switch (v.Range) {
    case PrintRange::AllPages:
        // The last page is not known yet; it is filled in below once the pages have been laid out
        // again.
        prev.FromPage = 1;
        break;
    case PrintRange::PageNums:
        prev.FromPage = v.FromPage;
        prev.ToPage = v.ToPage;
        break;
    case PrintRange::Selection:
        prev.settings.SelectionOnly = true;
        prev.FromPage = v.FromPage;
        prev.ToPage = v.FromPage;
        break;
    }
    // Has to stand between the new settings and tbOptimumClick(), whose update then lays out the
    // pages afresh.
    markStale();
    tbOptimumClick();
    // Before the update above, the count was still the 0 set by markStale().
    if (v.Range == PrintRange::AllPages)
        prev.ToPage = prev.PageCount;
    // Comes last, since printing needs the new pages and the finished range.
    if (v.PrintNow)
        printSheets();
}

namespace Preview {

// Returns null when no printer is available, which is asked at each call; callers then use the
// fixed page or offer a PDF.
QPrinter* programPrinter()
{
    if (!PrinterOutput::available())
        return nullptr;
    // Made once and kept for the whole run (Qt tears it down with the process).
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return printer;
}

PageDevice& programPageDevice()
{
    static FixedPageDevice fallback;
    QPrinter* printer = programPrinter();
    if (!printer)
        return fallback;
    // Bound to the printer of the first call, which holds because programPrinter() hands out the
    // same object each time. Both devices are static, so the reference stays valid after the call.
    static PrinterDevice device(*printer);
    return device;
}

bool cutLines()
{
    return QSettings().value(cutLinesKey, false).toBool();
}

void setCutLines(bool on)
{
    QSettings().setValue(cutLinesKey, on);
}

// Takes the remembered folder if it still exists, then the document's own, then the home folder.
// Without a document there is no name to propose and the folder alone is returned.
QString proposedPdf(const QString& documentPath)
{
    QString folder = QSettings().value(pdfFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = documentPath.isEmpty() ? QDir::homePath() : QFileInfo(documentPath).absolutePath();
    if (documentPath.isEmpty())
        return folder;
    // Only the last extension is replaced: "report.v2.rtf" gives "report.v2.pdf".
    return QDir(folder).filePath(QFileInfo(documentPath).completeBaseName() +
                                 QLatin1String(".pdf"));
}

void setPdfFolder(const QString& folder)
{
    QSettings().setValue(pdfFolderKey, folder);
}

bool execute(PreviewRequest& request, Prompts& prompts, QWidget* parent)
{
    PreviewWindow window(request, programPageDevice(), programPrinter(), prompts, parent);
    // A rejected dialog leaves the request untouched, though a cut-line choice made in page setup
    // is already stored.
    if (window.exec() != QDialog::Accepted)
        return false;
    const SheetSettings s = window.settings();
    // Copied field by field, so the caller's character range, selection switch and cut lines keep
    // their values.
    request.settings.Copies = s.Copies;
    request.settings.LeftMargin = s.LeftMargin;
    request.settings.TopMargin = s.TopMargin;
    request.settings.Orient = s.Orient;
    request.settings.RightMargin = s.RightMargin;
    request.settings.BottomMargin = s.BottomMargin;
    request.settings.Numering = s.Numering;
    request.settings.Columns = s.Columns;
    request.Scale = window.scale();
    return true;
}

} // namespace Preview
