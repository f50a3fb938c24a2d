#include "print/SheetLayout.h"

#include "print/PageDevice.h"
#include "print/PrintTexts.h"

#include "base/OptionsRec.h"
#include "compiler/CompilerTexts.h"

#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {

// Pixels per millimetre, to the nearest integer with halves to even:
// 600 dpi gives 24, 300 gives 12, 720 gives 28, 1200 gives 47.
int perMillimetre(int dpi)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const int value = int(std::nearbyint(dpi / 25.4));
    std::fesetround(saved);
    return value;
}

// Where the sheet number stands: 0.30 inch in from the right and bottom edges.
constexpr int numberInset = 30;

} // namespace

SheetSettings sheetSettingsFrom(const PreviewRec& preview)
{
    SheetSettings s;
    s.Copies = preview.Copies;
    s.Orient = preview.Orient;
    s.Numering = preview.Numering;
    s.Columns = std::clamp(int(preview.Columns), 1, 5);
    s.LeftMargin = preview.LeftMargin;
    s.TopMargin = preview.TopMargin;
    s.RightMargin = preview.RightMargin;
    s.BottomMargin = preview.BottomMargin;
    return s;
}

void storeSheetSettings(const SheetSettings& s, PreviewRec& preview)
{
    preview.Copies = s.Copies;
    preview.Orient = s.Orient;
    preview.Numering = s.Numering;
    preview.Columns = s.Columns;
    preview.LeftMargin = s.LeftMargin;
    preview.TopMargin = s.TopMargin;
    preview.RightMargin = s.RightMargin;
    preview.BottomMargin = s.BottomMargin;
}

SheetLayout::SheetLayout(PageDevice& device) : m_device(device)
{
    m_pixelsX = device.dpiX();
    m_pixelsY = device.dpiY();
    font = QFont(QStringLiteral("Times New Roman"));
    font.setPixelSize(11);
    settings.Orient = false;
    applyPage();
    m_ratio = m_pageSize.width() > 0 ? double(m_pageSize.height()) / m_pageSize.width() : 1.0;
}

SheetLayout::~SheetLayout() = default;

void SheetLayout::setDocument(const QTextDocument& doc)
{
    m_range = std::make_unique<FormatRange>(doc);
    readText();
}

void SheetLayout::setDocument(std::unique_ptr<QTextDocument> doc)
{
    m_range = std::make_unique<FormatRange>(std::move(doc));
    readText();
}

void SheetLayout::readText()
{
    m_docText.clear();
    m_returns.clear();
    m_blockStarts.clear();
    const QTextDocument& copy = m_range->document();
    // Each paragraph break becomes two characters: room for all at once.
    m_docText.reserve(copy.characterCount() + copy.blockCount());
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        if (block != copy.begin()) {
            m_returns.push_back(int(m_docText.size()));
            m_docText += QLatin1String("\r\n");
        }
        m_blockStarts.push_back(block.position());
        m_docText += block.text();
    }
    findTickets();
    PageCount = 0;
}

// A ticket of a tickets document begins with the same lines every time (the
// template's header, or an empty line) and a fixed number of them above its
// title, "caption N number". That number is read from the first ticket,
// which begins the document; a ticket whose line there differs from the
// first ticket's begins at its title.
void SheetLayout::findTickets()
{
    m_ticketStarts.clear();
    const QTextDocument& doc = m_range->document();
    const QRegularExpression title(QStringLiteral("^(.*)") +
                                   QRegularExpression::escape(CompilerTexts::ticketNumberSign) +
                                   QStringLiteral("\\d+\\s*$"));
    std::vector<int> titles;
    QString caption;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!text.contains(CompilerTexts::ticketNumberSign))
            continue;
        const QRegularExpressionMatch match = title.match(text);
        if (!match.hasMatch() || (!titles.empty() && match.captured(1) != caption))
            continue;
        if (titles.empty())
            caption = match.captured(1);
        titles.push_back(block.blockNumber());
    }
    if (titles.empty())
        return;
    const int above = titles.front();
    const QString firstLine = doc.findBlockByNumber(0).text();
    int previous = -1;
    for (const int t : titles) {
        const QTextBlock head = doc.findBlockByNumber(t - above);
        const bool same = t - above > previous && head.isValid() && head.text() == firstLine;
        m_ticketStarts.push_back(same ? head.position() : doc.findBlockByNumber(t).position());
        previous = t;
    }
}

void SheetLayout::applyPage()
{
    m_device.setLandscape(settings.Orient);
    m_pageSize = m_device.printableSize();
    m_frame = QSize(m_pageSize.width() * 100 / m_pixelsX, m_pageSize.height() * 100 / m_pixelsY);
}

LayoutRect SheetLayout::columnRect(int column)
{
    const int n = std::max(1, settings.Columns);
    const int mmX = perMillimetre(m_pixelsX);
    const int mmY = perMillimetre(m_pixelsY);
    const qint64 width = m_pageSize.width();
    // The dialog's boxes take any number: a margin past any paper is held
    // there, and the page then simply has no room.
    const auto margin = [](int mm) { return PreviewRec::boundMargin(mm); };
    const int left = int(width * (column - 1) / n) + margin(settings.LeftMargin) * mmX;
    const int top = margin(settings.TopMargin) * mmY;
    const int right = int(width * column / n) - margin(settings.RightMargin) * mmX;
    const int bottom = m_pageSize.height() - margin(settings.BottomMargin) * mmY;
    m_pageRect = QRect(QPoint(left, top), QPoint(right, bottom));
    const auto lu = [](int pixels, int dpi) { return int(qint64(pixels) * 1500 / dpi); };
    return {lu(left, m_pixelsX), lu(top, m_pixelsY), lu(right, m_pixelsX), lu(bottom, m_pixelsY)};
}

bool SheetLayout::pageHasRoom()
{
    for (int k = 1; k <= std::clamp(settings.Columns, 1, 5); ++k) {
        const LayoutRect r = layoutRect(k);
        if (r.right <= r.left || r.bottom <= r.top)
            return false;
    }
    return true;
}

QString nothingToPrintMessage(SheetLayout& layout)
{
    if (layout.PageCount == 0 && !layout.pageHasRoom())
        return PrintTexts::nothingToPrintPrefix + PrintTexts::marginsTooLarge;
    if (layout.PageCount > 0 && !layout.settings.SelectionOnly &&
        (layout.FromPage > layout.PageCount || layout.ToPage < 1))
        return PrintTexts::sheetsOutOfRange.arg(layout.PageCount)
            .arg(layout.FromPage)
            .arg(layout.ToPage);
    return PrintTexts::nothingToPrint;
}

// The logical pages of a sheet differ in width by a pixel or so where the
// printable width does not divide evenly; they all wrap at the narrowest,
// so that the text is laid out once for all of them.
LayoutRect SheetLayout::layoutRect(int column)
{
    int width = INT_MAX;
    for (int k = 1; k <= std::max(1, settings.Columns); ++k) {
        const LayoutRect r = columnRect(k);
        width = std::min(width, r.right - r.left);
    }
    LayoutRect rect = columnRect(column);
    rect.right = rect.left + width;
    return rect;
}

int SheetLayout::countReturns(const QString& text)
{
    return int(text.count(QLatin1Char('\r')));
}

int SheetLayout::textIndex(int position) const
{
    // Every paragraph break in front of the position is two characters of
    // the plain text.
    const auto breaks = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), position) -
                        m_blockStarts.begin() - 1;
    return position + int(std::max<qptrdiff>(breaks, 0)) + 1;
}

int SheetLayout::markerCut(int start, int stop) const
{
    const int length = int(PageMark.size());
    if (length == 0)
        return -1;
    // The window covers the logical page's own text and the 2L characters
    // after it: it begins at the text index of `start`.
    int from = textIndex(start);
    const int windowLength = textIndex(std::max(stop, start)) - from + 2 * length;
    for (;;) {
        const QStringView window = QStringView(m_docText).mid(from - 1, windowLength);
        const int p = int(window.indexOf(PageMark)) + 1;
        if (p == 0)
            return -1;
        const int q = from + p - 1; // text index of the marker's first character
        const int returns =
            int(std::lower_bound(m_returns.begin(), m_returns.end(), q - 1) - m_returns.begin());
        from += length;
        // Every paragraph break in front of the marker is two characters of
        // the plain text and one control position.
        const int marker = q - 1 - returns;
        if (marker < start)
            continue; // a marker of an earlier logical page: look further
        // The page ends with the marker's paragraph and the empty one that
        // follows it; a marker line without one does not take the next line.
        const QTextDocument& doc = m_range->document();
        QTextBlock block = doc.findBlock(marker);
        int end = block.position() + block.length();
        block = block.next();
        if (block.isValid() && block.length() == 1 && block.next().isValid())
            end = block.position() + 1;
        return std::min(end, m_range->textEnd());
    }
}

bool SheetLayout::blankBetween(int from, int to) const
{
    const QTextDocument& doc = m_range->document();
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QString text = block.text();
        const int begin = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), int(text.size()));
        for (int i = begin; i < end; ++i) {
            if (!text.at(i).isSpace())
                return false;
        }
    }
    return true;
}

int SheetLayout::pageEnd(int start, int fitted) const
{
    const int m = markerCut(start, fitted);
    // What lies between what was drawn and the marker's end would belong to
    // this page without being on it: only blank lines may.
    if (m != -1 && (m <= fitted || blankBetween(fitted, m)))
        return m;
    if (fitted <= start || fitted >= m_range->textEnd())
        return fitted;
    // The group of tickets does not fit: the last ticket begun on this page
    // goes whole to the next one. A ticket longer than the page is cut at
    // its last line that fits.
    const auto after = std::upper_bound(m_ticketStarts.begin(), m_ticketStarts.end(), fitted);
    if (after != m_ticketStarts.begin() && *std::prev(after) > start)
        return *std::prev(after);
    return fitted;
}

int SheetLayout::paginate()
{
    applyPage();
    if (!m_range) {
        m_pageList.Pages = {{0}};
        PageCount = 0;
        return 0;
    }
    const int columns = std::clamp(settings.Columns, 1, 5);
    const bool found = !PageMark.isEmpty() && m_docText.contains(PageMark);
    int start = 0;
    int sheets = 0;
    int empty = 0;
    int end = 0;
    int prev = 0;
    QVector<QVector<int>>& pages = m_pageList.Pages;
    // The width of every row is the column count of this pagination.
    for (QVector<int>& row : pages)
        row.resize(columns);
    for (;;) {
        const int rows = sheets + 3;
        if (pages.size() < rows)
            pages.resize(rows, QVector<int>(columns, 0));
        for (int k = 1; k <= columns; ++k) {
            pages[sheets][k - 1] = start;
            prev = start;
            end = m_range->format(nullptr, layoutRect(k), start, -1);
            if (found)
                end = pageEnd(prev, end);
            if (k == 1 && end <= prev) {
                ++empty;
                break;
            }
            pages[sheets + 1][0] = -1;
            start = end;
        }
        sheets = sheets + 1 - empty;
        if (end > prev && !settings.SelectionOnly)
            continue;
        break;
    }
    // Rows left over from a longer earlier pagination are not part of this one.
    if (pages.size() > sheets + 3)
        pages.resize(sheets + 3);
    if (settings.SelectionOnly)
        sheets = 1;
    PageCount = sheets;
    return sheets;
}

void SheetLayout::drawSheet()
{
    QPicture picture;
    QPainter painter(&picture);
    paintSheet(painter);
    painter.end();
    picture.setBoundingRect(QRect(QPoint(0, 0), m_frame));
    m_picture = picture;
}

void SheetLayout::paintSheet(QPainter& painter)
{
    const QRectF frame(0, 0, m_frame.width(), m_frame.height());
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    const int columns = std::clamp(settings.Columns, 1, 5);
    const bool inRange = settings.SelectionOnly || (Sheet >= 1 && Sheet <= PageCount);
    if (m_range && inRange) {
        if (settings.CutLines) {
            QPen pen(Qt::black, 0, Qt::DashLine);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
            for (int k = 1; k < columns; ++k) {
                const double x = double(qint64(m_pageSize.width()) * k / columns) * 100 / m_pixelsX;
                painter.drawLine(QPointF(x, 0), QPointF(x, frame.height()));
            }
        }
        if (settings.Numering) {
            painter.setPen(Qt::black);
            painter.setFont(font);
            painter.drawText(QRectF(m_frame.width() - numberInset, m_frame.height() - numberInset,
                                    numberInset, numberInset),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             QString::number(Sheet));
        }
        const QVector<QVector<int>>& pages = m_pageList.Pages;
        for (int k = 1; k <= columns; ++k) {
            const LayoutRect rect = layoutRect(k);
            if (settings.SelectionOnly) {
                m_range->format(&painter, rect, settings.FromChar, settings.ToChar);
                continue;
            }
            const int first = pages[Sheet - 1].value(k - 1);
            const int last = k == columns ? pages[Sheet].value(0) : pages[Sheet - 1].value(k);
            m_range->format(&painter, rect, first, last);
        }
    }
    painter.restore();
}

void SheetLayout::playSheet(QPainter& painter, const QRectF& target) const
{
    if (m_frame.isEmpty())
        return;
    // A picture played on a device of another resolution is scaled to it by
    // Qt; the stretch comes on top of that.
    const QPaintDevice* device = painter.device();
    const double dpiScaleX = device ? double(m_picture.logicalDpiX()) / device->logicalDpiX() : 1.0;
    const double dpiScaleY = device ? double(m_picture.logicalDpiY()) / device->logicalDpiY() : 1.0;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_frame.width() * dpiScaleX,
                  target.height() / m_frame.height() * dpiScaleY);
    painter.drawPicture(0, 0, m_picture);
    painter.restore();
}

std::pair<int, int> SheetLayout::printRange() const
{
    if (settings.SelectionOnly)
        return {FromPage, FromPage};
    return {std::max(FromPage, 1), std::min(ToPage, PageCount)};
}

int SheetLayout::printSheets(QPainter& painter, const std::function<bool()>& newPage)
{
    const int saved = Sheet;
    const auto [from, to] = printRange();
    const QPaintDevice* device = painter.device();
    const int dpiX = device ? device->logicalDpiX() : m_pixelsX;
    const int dpiY = device ? device->logicalDpiY() : m_pixelsY;
    const QRectF target(0, 0, double(m_pageSize.width()) * dpiX / m_pixelsX,
                        double(m_pageSize.height()) * dpiY / m_pixelsY);
    // A device of the sheet picture's own resolution is drawn on straight:
    // the picture would carry the same drawing over at twice the cost.
    const bool straight = device && dpiX == m_picture.logicalDpiX() &&
                          dpiY == m_picture.logicalDpiY() && !m_frame.isEmpty();
    int printed = 0;
    for (int i = from; i <= to; ++i) {
        if (i > from && !newPage())
            break;
        Sheet = i;
        if (straight) {
            painter.save();
            painter.scale(target.width() / m_frame.width(), target.height() / m_frame.height());
            paintSheet(painter);
            painter.restore();
        } else {
            drawSheet();
            playSheet(painter, target);
        }
        ++printed;
    }
    Sheet = saved;
    return printed;
}

QSize SheetLayout::scaledSize(int value) const
{
    const int other = int(value * m_ratio);
    return settings.Orient ? QSize(other, value) : QSize(value, other);
}
