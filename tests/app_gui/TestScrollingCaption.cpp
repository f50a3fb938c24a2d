/*
 * Compares the strings a ScrollingCaption emits through captionChanged, and its turn position,
 * with expected values. Apart from one case that waits for the timer, step() is called by hand and
 * no event loop runs meanwhile, so the timer adds no steps of its own. Each case builds its own
 * ticker, so no state passes between them.
 */
#include "app/ScrollingCaption.h"

#include <QSignalSpy>
#include <QtTest>

class TestScrollingCaption : public QObject
{
    Q_OBJECT

    static QStringList steps(ScrollingCaption& ticker, int n)
    {
        QStringList shown;
        QObject::connect(&ticker, &ScrollingCaption::captionChanged,
                         [&shown](const QString& t) { shown << t; });
        for (int i = 0; i < n; ++i)
            ticker.step();
        // The lambda writes to a local list, so it must be cut off before the function returns.
        // This also drops a caller's spy on the ticker, which keeps what it has counted so far.
        ticker.disconnect();
        return shown;
    }

private slots:
    void turns_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("expected");
        // A step shows the text from the turn position, then moves it: over four characters, left
        // goes 1, 2, 3, 4, 1 and right goes 1, 4, 3, 2, 1.
        QTest::newRow("left") << int(ScrollingCaption::Left)
                              << QStringList{"abc_", "bc_a", "c_ab", "_abc", "abc_"};
        QTest::newRow("right") << int(ScrollingCaption::Right)
                               << QStringList{"abc_", "_abc", "c_ab", "bc_a", "abc_"};
    }
    void turns()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, expected);
        ScrollingCaption ticker("abc");
        ticker.setSpace("_");
        ticker.setDirection(ScrollingCaption::Direction(direction));
        QSignalSpy processed(&ticker, &ScrollingCaption::processCaption);
        QCOMPARE(steps(ticker, 5), expected);
        QCOMPARE(processed.count(), 5);
    }

    void stoppedTickerShowsThePlainCaption()
    {
        ScrollingCaption ticker("abc");
        QVERIFY(ticker.isTurning());
        ticker.setInterval(0);
        QVERIFY(!ticker.isTurning());
        ticker.setInterval(50);
        QVERIFY(ticker.isTurning());

        // Two steps move the position from 1 to 3, so the 1 checked below shows that stopping
        // rewinds it.
        ticker.step();
        ticker.step();
        QSignalSpy shown(&ticker, &ScrollingCaption::captionChanged);
        ticker.setEnabled(false);
        QVERIFY(!ticker.isTurning());
        QCOMPARE(shown.takeFirst().at(0).toString(), QStringLiteral("abc"));
        QCOMPARE(ticker.turnPos(), 1);
    }

    void sameCaptionDoesNotRestart()
    {
        ScrollingCaption ticker("abc");
        ticker.step();
        ticker.step();
        ticker.setCaption("abc");
        QCOMPARE(ticker.turnPos(), 3);
        ticker.setCaption("xyz");
        QCOMPARE(ticker.turnPos(), 1);
    }

    void shorterSpaceAfterTurning()
    {
        // The turn position may lie beyond a shortened text; the step must
        // stay inside it.
        ScrollingCaption ticker("ab");
        // "ab" and the five default blanks make 7 characters; six steps take the position from 1
        // to 7.
        for (int i = 0; i < 6; ++i)
            ticker.step();
        ticker.setSpace(QString());
        const QStringList shown = steps(ticker, 3);
        for (const QString& s : shown)
            QCOMPARE(s.size(), 2);
    }

    void timerDrivesTheSteps()
    {
        ScrollingCaption ticker("Varnoq");
        ticker.setInterval(10);
        QSignalSpy shown(&ticker, &ScrollingCaption::captionChanged);
        QTRY_VERIFY(shown.count() >= 3);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Varnoq     "));
        QCOMPARE(shown.at(1).at(0).toString(), QStringLiteral("arnoq     V"));
    }

    void destructionRestoresTheCaption()
    {
        // Declared outside the block because the ticker emits once more while it is destroyed, and
        // the lambda still writes here.
        QString last;
        {
            ScrollingCaption ticker("abc");
            QObject::connect(&ticker, &ScrollingCaption::captionChanged,
                             [&last](const QString& t) { last = t; });
            ticker.step();
            ticker.step();
            QCOMPARE(last, QStringLiteral("bc     a"));
        }
        QCOMPARE(last, QStringLiteral("abc"));
    }
};

QTEST_GUILESS_MAIN(TestScrollingCaption)
#include "TestScrollingCaption.moc"
