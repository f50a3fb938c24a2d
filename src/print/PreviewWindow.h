#pragma once

#include "print/PrintPageDialog.h"
#include "print/SheetLayout.h"

#include <QDialog>
#include <QFont>
#include <QHash>
#include <functional>

class DrawPanel;
class PageDevice;
class Prompts;
class QLabel;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QTextDocument;
class QToolButton;

// What the main window hands the preview, and what it takes back when the
// preview closes with its close button.
struct PreviewRequest
{
    const QTextDocument* document = nullptr;
    QFont TextFont;  // the sheet numbers are drawn in it
    int FromChar = 0; // the editor's selection, control positions
    int ToChar = 0;
    QString PageMark;
    QString Title;
    // The file the document comes from (empty for none): a PDF is proposed
    // under its name.
    QString DocumentPath;
    SheetSettings settings; // copies, orientation, numbering, columns, margins
    int Scale = 500;
};

// The preview window: the text as printed sheets, one or two at a time, at a
// chosen scale; printing all sheets, the print settings dialog, and saving
// the sheets as a PDF file.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    // printer: null when there is no printing service (printing then offers a PDF file).
    PreviewWindow(const PreviewRequest& request, PageDevice& device, QPrinter* printer,
                  Prompts& prompts, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // The settings of the left sheet, what "Закрыть" hands back.
    SheetSettings settings() const;
    int scale() const { return m_scale; }
    int currentPage() const { return m_currentPage; }
    bool twoPage() const { return m_twoPage; }

    DrawPanel* prev() const { return m_prev; }
    DrawPanel* prevD() const { return m_prevD; }
    QWidget* shadow() const { return m_shadow; }
    QScrollArea* scrollBox() const { return m_scrollBox; }
    // Panels 0 and 1: the sheet shown and the sheet count; 2: the file the
    // last save wrote.
    QString statusText(int panel) const;
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }

    // Runs the print settings dialog on the values; true on OK. The real
    // dialog by default; tests answer it.
    using PrintPageRunner = std::function<bool(PrintPageValues&)>;
    void setPrintPageRunner(PrintPageRunner runner) { m_printPageRunner = std::move(runner); }

    void prevScale();
    void prevScaleD();
    void prevUpdate();

public slots:
    void tbPrintClick();
    void tbScaleClick();
    void tbScaleDClick();
    void tbPlusClick();
    void tbMinusClick();
    void tbOptimumClick();
    void tbNextClick();
    void tbBackClick();
    void tbForwardClick();
    void tbPrevClick();
    void tbOffsetClick();
    void tbPdfClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const char* name, const QString& hint, int icon,
                           void (PreviewWindow::*slot)());
    void markStale();
    void placeSheets();
    void placeSheetsD();
    void placeCanvas();
    void printSheets();
    void savePdf();
    bool runPrintPageDialog(PrintPageValues& values);

    PageDevice& m_device;
    QPrinter* m_printer;
    Prompts& m_prompts;
    const QTextDocument* m_document;
    DrawPanel* m_prev = nullptr;
    DrawPanel* m_prevD = nullptr;
    bool m_prevDHasText = false;
    QWidget* m_shadow = nullptr;
    QWidget* m_canvas = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_status[2] = {};
    QLabel* m_saved = nullptr; // what the last save wrote
    QString m_documentPath;
    QHash<QString, QToolButton*> m_buttons;
    int m_scale = 500;
    int m_currentPage = 1;
    bool m_twoPage = false;
    bool m_cutLines = false;
    PrintPageValues m_pageValues;
    PrintPageRunner m_printPageRunner;
};

namespace Preview {
// The printer of the program: one for the whole run, so that the printer
// chosen in its dialog stays chosen. Null when there is no printing service.
QPrinter* programPrinter();
// The page sheets are laid out on: the program printer's, or A4 at 600 dpi.
PageDevice& programPageDevice();
// Whether cut lines are drawn, kept in the program's settings store.
bool cutLines();
void setCutLines(bool on);

// Where "Сохранить в PDF" proposes to write: the folder a PDF was last
// written to (else the document's own), under the document's name.
QString proposedPdf(const QString& documentPath);
void setPdfFolder(const QString& folder);

// Shows the preview; true when it was closed with its close button, and then
// the request holds the settings to keep.
bool execute(PreviewRequest& request, Prompts& prompts, QWidget* parent);
} // namespace Preview
