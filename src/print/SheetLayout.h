#pragma once

#include "print/FormatRange.h"

#include <QFont>
#include <QPicture>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class PageDevice;
class QPainter;
class QTextDocument;

// How the text is cut into sheets: what the print settings dialog and the
// preview record set.
struct SheetSettings
{
    int LeftMargin = 10; // millimetres, on every logical page
    int TopMargin = 10;
    int RightMargin = 10;
    int BottomMargin = 10;
    int Columns = 1;     // logical pages side by side on a sheet, 1 to 5
    bool Numering = false;
    bool Orient = false; // true: landscape
    bool SelectionOnly = false;
    int FromChar = 0;    // the selection, control positions, end exclusive
    int ToChar = 0;
    int Copies = 1;
    bool CutLines = false; // dashed lines to cut the sheet into its logical pages
};

struct PreviewRec;
// The print settings kept in the options file's preview record, and back.
SheetSettings sheetSettingsFrom(const PreviewRec& preview);
void storeSheetSettings(const SheetSettings& settings, PreviewRec& preview);

class SheetLayout;
// Why printRange() of a paginated layout holds no sheet, in the user's words:
// no text, margins that leave no room, or a range beyond the last sheet.
QString nothingToPrintMessage(SheetLayout& layout);

// Where each logical page begins: row r is sheet r + 1, entry k its logical
// page k + 1, as a control position.
struct PageList
{
    QVector<QVector<int>> Pages{{0}};
};

// Cuts a document into printed sheets and draws one sheet at a time into the
// sheet picture, which is then played back stretched into the preview panel
// or onto the printer page, so that the preview shows exactly what is printed.
//
// Units: printer pixels (the device's dots); frame units, 1/100 inch, in
// which the sheet picture measures the printable area; layout units,
// 1/1500 inch, handed to the text layout, which reads them as twips of a
// 96-per-inch surface. Text is measured at 96 per inch and drawn into a frame
// of 100 per inch: it prints at 0.96 of its size.
class SheetLayout
{
public:
    explicit SheetLayout(PageDevice& device);
    ~SheetLayout();

    // The text to lay out; the layout keeps its own copy. Marks the layout stale.
    void setDocument(const QTextDocument& doc);
    // The same for a document the layout may keep and change: no copy is made.
    void setDocument(std::unique_ptr<QTextDocument> doc);

    SheetSettings settings;
    QString PageMark; // the page marker line; empty: no marker cuts
    QFont font;       // the sheet numbers are drawn in it
    int Sheet = 1;    // the sheet drawSheet() records, 1-based
    int FromPage = 1; // the sheets printSheets() prints, inclusive
    int ToPage = 1;
    int PageCount = 0; // 0: paginate before use

    int pixelsX() const { return m_pixelsX; }
    int pixelsY() const { return m_pixelsY; }
    double ratio() const { return m_ratio; }
    const PageList& pageList() const { return m_pageList; }
    const QString& docText() const { return m_docText; }
    PageDevice& device() { return m_device; }

    // Sets the device's orientation from settings.Orient and sizes the sheet picture.
    void applyPage();
    QSize pageSize() const { return m_pageSize; } // printable area, printer pixels
    QSize frameSize() const { return m_frame; }   // the sheet picture, frame units

    // Whether every logical page keeps some room inside its margins.
    bool pageHasRoom();
    // Logical page `column` (1-based) in layout units; pageRect() then holds
    // it in printer pixels.
    LayoutRect columnRect(int column);
    QRect pageRect() const { return m_pageRect; }

    // Fills the page list and PageCount for the current settings and
    // orientation; returns the sheet count.
    int paginate();
    // The control position where the logical page that begins at `start` and
    // was filled up to `stop` ends because of a page marker line, or -1: the
    // start of the paragraph after the marker's, or after the empty paragraph
    // that follows the marker's.
    int markerCut(int start, int stop) const;
    // Where the logical page that begins at `start`, and that the layout
    // filled up to `fitted`, ends: at its marker when that and everything up
    // to it was drawn, else before the last ticket that does not fit whole.
    int pageEnd(int start, int fitted) const;
    // Control positions where the tickets of a tickets document begin.
    const std::vector<int>& ticketStarts() const { return m_ticketStarts; }
    static int countReturns(const QString& text);

    // Records sheet `Sheet` into the sheet picture.
    void drawSheet();
    // Draws sheet `Sheet` in frame units with the painter, as it is recorded.
    void paintSheet(QPainter& painter);
    const QPicture& sheetPicture() const { return m_picture; }
    // Plays the sheet picture back stretched into target.
    void playSheet(QPainter& painter, const QRectF& target) const;

    // Prints sheets FromPage..ToPage (kept inside the existing sheets), one
    // page each, each stretched over the printable area (0, 0, page size) of
    // the painter's device; newPage starts the next page and returns false
    // when it failed. Sheet is restored afterwards. Returns the pages printed.
    // A device of the sheet picture's resolution gets the sheet drawn
    // straight; any other gets the picture played back.
    int printSheets(QPainter& painter, const std::function<bool()>& newPage);
    // The sheets printSheets() would print, after limiting the range.
    std::pair<int, int> printRange() const;

    // The preview panel's size for a scale value: its width in portrait, its
    // height in landscape.
    QSize scaledSize(int value) const;

private:
    void readText();
    void findTickets();
    int textIndex(int position) const;
    bool blankBetween(int from, int to) const;
    LayoutRect layoutRect(int column);

    PageDevice& m_device;
    int m_pixelsX = 0;
    int m_pixelsY = 0;
    double m_ratio = 1;
    QSize m_pageSize;
    QSize m_frame;
    QRect m_pageRect;
    PageList m_pageList;
    QPicture m_picture;
    std::unique_ptr<FormatRange> m_range;
    QString m_docText;
    std::vector<int> m_returns;     // indices in m_docText of every CR
    std::vector<int> m_blockStarts; // control position of every paragraph
    std::vector<int> m_ticketStarts;
};
