#pragma once

#include <QImage>
#include <memory>

class QPainter;
class QTextBlock;
class QTextDocument;

// A rectangle handed to the print layout, in layout units: 1/1500 inch of the
// printed page, read by the layout as twips of a 96-per-inch surface, so that
// 15 layout units make one surface unit.
struct LayoutRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const LayoutRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The print layout of the editor: lays out rich text from a control position
// into a rectangle with the document's own formatting, draws it when asked,
// and returns the control position of the first character that did not fit.
//
// It works on its own copy of the document, measured on a 96-per-inch surface
// and laid out once per text width; a range that begins at a line of that
// layout goes on from there, so laying out logical page after logical page
// never lays out the rest of the text again. A range that begins or ends in
// the middle of a line (a selection, a cut after a marker inside a paragraph)
// lays out that piece of its paragraph on its own.
class FormatRange
{
public:
    static constexpr int unitsPerSurfaceUnit = 15;
    static constexpr int surfaceDpi = 96;

    explicit FormatRange(const QTextDocument& source);
    // Lays out a document nobody else uses, without copying it.
    explicit FormatRange(std::unique_ptr<QTextDocument> own);
    ~FormatRange();
    FormatRange(const FormatRange&) = delete;
    FormatRange& operator=(const FormatRange&) = delete;

    // Lays out control positions [first, end) (end -1: to the end of the text)
    // into rect and, with a painter, draws them there in surface units. Returns
    // the first control position that did not fit, end when everything did.
    // A rectangle without area takes nothing; a line taller than the whole
    // rectangle is placed alone and cut at its foot, so that a page always
    // takes something while there is text.
    int format(QPainter* painter, const LayoutRect& rect, int first, int end);

    // Control position of the end of the text.
    int textEnd() const;
    const QTextDocument& document() const { return *m_doc; }

private:
    struct Run;
    void prepare();
    void setWidth(double width);
    void drawRun(QPainter* painter, const QTextDocument& doc, const Run& run, double width) const;
    std::unique_ptr<QTextDocument> piece(const QTextBlock& block, int from, int to,
                                         double width) const;

    QImage m_surface;
    std::unique_ptr<QTextDocument> m_doc;
    double m_width = -1;
};
