// Pagination of tickets documents: every character is drawn on exactly one
// logical page, in order, inside that page's margins.
#include "base/AppFolders.h"
#include "base/OptionsRec.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "print/PageDevice.h"
#include "print/SheetLayout.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/rtf/RtfReader.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <map>
#include <memory>

namespace {

// A paint device that keeps the text drawn on it, in the order it came, with
// the baseline point of each piece in device pixels.
class TextEngine : public QPaintEngine
{
public:
    struct Piece
    {
        QString text;
        QPointF at;
    };

    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        pieces.push_back({item.text(), m_transform.map(p)});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Piece> pieces;

private:
    QTransform m_transform;
};

class TextSink : public QPaintDevice
{
public:
    explicit TextSink(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<TextEngine::Piece>& pieces() { return m_engine.pieces; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return FixedPageDevice::a4Dpi;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    mutable TextEngine m_engine;
};

QString withoutBlanks(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        if (!c.isSpace() && c != QChar::ObjectReplacementCharacter)
            kept += c;
    }
    return kept;
}

class Quiet : public CompileObserver
{
public:
    void message(const QString& text) override { QFAIL(qPrintable(text)); }
};

const QString signature = QStringLiteral("Экзаменатор ______");

// Questions of one to four lines, so that logical pages begin inside them.
QString question(int i)
{
    QString text = QStringLiteral("Вопрос %1: найдите").arg(i);
    for (int w = 0; w < (i * 7) % 40; ++w)
        text += QStringLiteral(" слово%1").arg(w);
    return text;
}

// A tickets document as the compiler writes it, with a template: header,
// title, questions, the signature lines, a page marker after every
// `perPage`-th ticket.
std::unique_ptr<QTextDocument> compileTickets(int tickets, int questions, int perPage)
{
    QTemporaryDir dir;
    for (const char* sub : {"Vops", "Tickets", "Shablons"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    const QString base = dir.path() + QLatin1Char('/');
    ProjectRec rec = defaultProjectRec(base);
    QTextDocument templ;
    templ.setPlainText(QStringLiteral("Университет\nКафедра\nБИЛЕТ N\nпо дисциплине\n\n"
                                      "Зав. кафедрой ______\n") +
                       signature);
    DocumentFile::save(templ, rec.TemplateFile);
    QTextDocument source;
    QStringList lines;
    for (int i = 1; i <= tickets * questions; ++i)
        lines << question(i);
    source.setPlainText(lines.join(QLatin1Char('\n')));
    rec.Files[0] = base + QStringLiteral("Vops/q.vop");
    DocumentFile::save(source, rec.Files[0]);
    rec.FileCount = 1;
    rec.OneFile = true;
    rec.UseTemplate = true;
    rec.TicketCount = tickets;
    rec.QuestionCount = questions;
    rec.TicketsPerPage = perPage;
    const OptionsRec options = defaultOptionsRec(defaultPreviewRec());
    auto doc = std::make_unique<QTextDocument>();
    Quiet observer;
    CompileRandom random(11);
    const CompileRequest request{rec, options, rec.FileCount, 0, base};
    if (!runExecute(request, *doc, random, observer).completed)
        return nullptr;
    return doc;
}

struct Drawn
{
    QString text;     // every sheet's text, logical page after logical page
    int outside = 0;  // pieces whose baseline lies above or below their logical page
    QString firstOutside;
};

// Draws every sheet as printing does and reads the text back.
Drawn drawAll(SheetLayout& layout)
{
    Drawn drawn;
    const int columns = layout.settings.Columns;
    const QSize page = layout.pageSize();
    for (int sheet = 1; sheet <= layout.PageCount; ++sheet) {
        TextSink sink(page);
        QPainter painter(&sink);
        layout.Sheet = sheet;
        layout.drawSheet();
        layout.playSheet(painter, QRectF(QPointF(0, 0), QSizeF(page)));
        painter.end();
        // Pieces come logical page after logical page; within a page, in order.
        for (const TextEngine::Piece& piece : sink.pieces()) {
            drawn.text += piece.text;
            const int k = std::clamp(int(piece.at.x() * columns / page.width()) + 1, 1, columns);
            layout.columnRect(k);
            const QRect rect = layout.pageRect();
            // Across, a word wider than a narrow page reaches over its
            // margins; up and down, nothing does.
            if (piece.at.y() <= rect.top() || piece.at.y() > rect.bottom() + 1) {
                if (drawn.outside++ == 0)
                    drawn.firstOutside = piece.text;
            }
        }
    }
    return drawn;
}

} // namespace

class TestPagination : public QObject
{
    Q_OBJECT

    std::map<std::pair<int, int>, std::unique_ptr<QTextDocument>> m_documents;

    // Seven tickets of six questions, or two tickets longer than any page.
    const QTextDocument& tickets(int perPage, bool longTickets)
    {
        std::unique_ptr<QTextDocument>& doc = m_documents[{perPage, longTickets}];
        if (!doc)
            doc = longTickets ? compileTickets(2, 110, perPage) : compileTickets(7, 6, perPage);
        return *doc;
    }

private slots:
    void everyCharacterOnce_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("longTickets");
        for (int columns = 1; columns <= 5; ++columns) {
            for (const bool landscape : {false, true}) {
                for (const int margin : {0, 20}) {
                    for (const int perPage : {0, 1, 3}) {
                        QTest::addRow("%d %s, %d mm, %d a page", columns,
                                      landscape ? "landscape" : "portrait", margin, perPage)
                            << columns << landscape << margin << perPage << false;
                    }
                }
            }
        }
        for (const int columns : {1, 2, 5}) {
            for (const int perPage : {1, 3}) {
                QTest::addRow("tickets longer than a page, %d columns, %d a page", columns,
                              perPage)
                    << columns << true << 10 << perPage << true;
            }
        }
    }

    void everyCharacterOnce()
    {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        QFETCH(int, margin);
        QFETCH(int, perPage);
        QFETCH(bool, longTickets);
        const QTextDocument& doc = tickets(perPage, longTickets);
        QVERIFY(&doc);
        FixedPageDevice device;
        SheetLayout layout(device);
        layout.PageMark = AppFolders::pageMarkLine();
        layout.settings.Columns = columns;
        layout.settings.Orient = landscape;
        layout.settings.LeftMargin = layout.settings.TopMargin = margin;
        layout.settings.RightMargin = layout.settings.BottomMargin = margin;
        layout.setDocument(doc);
        QVERIFY(layout.paginate() > 0);
        const Drawn drawn = drawAll(layout);
        const QString expected = withoutBlanks(doc.toPlainText());
        const QString got = withoutBlanks(drawn.text);
        QCOMPARE(got.count(signature.section(' ', 0, 0)), longTickets ? 2 : 7);
        if (got != expected) {
            int i = 0;
            while (i < got.size() && i < expected.size() && got[i] == expected[i])
                ++i;
            QFAIL(qPrintable(QStringLiteral("drawn text differs at %1: «%2» instead of «%3»")
                                 .arg(i)
                                 .arg(got.mid(i, 40), expected.mid(i, 40))));
        }
        QVERIFY2(drawn.outside == 0, qPrintable(drawn.firstOutside));
    }

    // The print dialog's boxes take any number: a margin of 2^31 - 1 is a
    // margin past the paper (no room, no sheet), not an overflow that prints
    // as a small one.
    void hugeMarginLeavesNoRoom()
    {
        const QTextDocument& doc = tickets(3, false);
        FixedPageDevice device;
        SheetLayout layout(device);
        layout.PageMark = AppFolders::pageMarkLine();
        layout.settings.LeftMargin = 2147483647;
        layout.settings.BottomMargin = -2147483647 - 1;
        layout.setDocument(doc);
        QCOMPARE(layout.paginate(), 0);
    }

    // A group that does not fit ends its logical page before the ticket that
    // does not fit whole; that ticket begins the next logical page.
    void groupThatDoesNotFitMovesWholeTickets()
    {
        const QTextDocument& doc = tickets(3, false);
        FixedPageDevice device;
        SheetLayout layout(device);
        layout.PageMark = AppFolders::pageMarkLine();
        layout.settings.Columns = 3;
        layout.settings.Orient = true;
        layout.setDocument(doc);
        QCOMPARE(int(layout.ticketStarts().size()), 7);
        QCOMPARE(layout.ticketStarts().front(), 0);
        for (const int start : layout.ticketStarts())
            QCOMPARE(doc.findBlock(start).text(), QStringLiteral("Университет"));
        layout.paginate();
        const std::vector<int>& starts = layout.ticketStarts();
        const int end = doc.characterCount() - 1;
        int pages = 0;
        for (int sheet = 0; sheet < layout.PageCount; ++sheet) {
            for (const int page : layout.pageList().Pages[sheet]) {
                if (page >= end)
                    continue; // after the end of the text
                ++pages;
                QVERIFY2(std::find(starts.begin(), starts.end(), page) != starts.end(),
                         qPrintable(doc.findBlock(page).text()));
            }
        }
        QVERIFY(pages > 3); // three tickets do not fit one landscape logical page
    }

    // A marker line with text right under it ends its page with its own
    // paragraph: the next line is not cut in two.
    void markerWithoutEmptyParagraph()
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("первая строка\nMARK\nследующая строка\nещё"));
        FixedPageDevice device;
        SheetLayout layout(device);
        layout.PageMark = QStringLiteral("MARK");
        layout.settings.Columns = 2;
        layout.setDocument(doc);
        QCOMPARE(layout.paginate(), 1);
        QCOMPARE(layout.pageList().Pages[0][1], doc.findBlockByNumber(2).position());
        QCOMPARE(withoutBlanks(drawAll(layout).text), withoutBlanks(doc.toPlainText()));
    }

    // A bordered table longer than a logical page is cut between rows: every
    // row is drawn once, both its cells on one logical page, in order.
    void longTableBreaksBetweenRows()
    {
        const int rows = 150;
        QByteArray rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs24 Before\\par\r\n";
        for (int r = 1; r <= rows; ++r) {
            rtf += "\\trowd\\trgaph108\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx2000"
                   "\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx4000\\pard\\intbl row" +
                   QByteArray::number(r) + "a.\\cell row" + QByteArray::number(r) +
                   (r % 10 == 0 ? "b.\\par second\\cell\\row\r\n" : "b.\\cell\\row\r\n");
        }
        rtf += "\\pard After\\par}";
        QTextDocument doc;
        RtfReader::read(rtf, doc);
        FixedPageDevice device;
        SheetLayout layout(device);
        layout.settings.Columns = 2;
        layout.setDocument(doc);
        QVERIFY(layout.paginate() > 1);

        QHash<QString, QList<int>> pagesOf; // every piece of text, with its logical page
        int outside = 0;
        const QSize page = layout.pageSize();
        for (int sheet = 1; sheet <= layout.PageCount; ++sheet) {
            TextSink sink(page);
            QPainter painter(&sink);
            layout.Sheet = sheet;
            layout.drawSheet();
            layout.playSheet(painter, QRectF(QPointF(0, 0), QSizeF(page)));
            painter.end();
            for (const TextEngine::Piece& piece : sink.pieces()) {
                const int k = std::clamp(int(piece.at.x() * 2 / page.width()) + 1, 1, 2);
                layout.columnRect(k);
                const QRect rect = layout.pageRect();
                if (piece.at.y() <= rect.top() || piece.at.y() > rect.bottom() + 1)
                    ++outside;
                for (const QString& word : piece.text.split(u' ', Qt::SkipEmptyParts))
                    pagesOf[word] << (sheet - 1) * 2 + k;
            }
        }
        QCOMPARE(outside, 0);
        QSet<int> used;
        int lastPage = 0;
        for (int r = 1; r <= rows; ++r) {
            const QList<int> a = pagesOf.value(QStringLiteral("row%1a.").arg(r));
            const QList<int> b = pagesOf.value(QStringLiteral("row%1b.").arg(r));
            QVERIFY2(a.size() == 1 && b.size() == 1, qPrintable(QString::number(r)));
            QCOMPARE(a[0], b[0]);
            QVERIFY(a[0] >= lastPage);
            lastPage = a[0];
            used.insert(a[0]);
        }
        QCOMPARE(pagesOf.value("second").size(), rows / 10);
        QCOMPARE(pagesOf.value("Before").size(), 1);
        QCOMPARE(pagesOf.value("After").size(), 1);
        QVERIFY(used.size() > 2);
    }
};

QTEST_MAIN(TestPagination)
#include "TestPagination.moc"
