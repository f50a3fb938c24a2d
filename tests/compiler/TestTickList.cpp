#include "compiler/CompileRandom.h"
#include "compiler/TickList.h"

#include <QSet>
#include <QtTest>

class TestTickList : public QObject
{
    Q_OBJECT

private slots:
    void createAndFree()
    {
        TickList list;
        list.create(3, 2);
        QCOMPARE(list.ticketCount(), 3);
        QCOMPARE(list.questionCount(), 2);
        for (int t = 1; t <= 3; ++t)
            for (int j = 1; j <= 2; ++j)
                QCOMPARE(list.at(t, j), -1);
        QVERIFY(list.dublNum(2, 4));
        list.set(3, 2, 4);
        QVERIFY(!list.dublNum(2, 4));
        QVERIFY(list.dublNum(1, 4)); // another column
        list.free();
        QCOMPARE(list.ticketCount(), 0);
        QCOMPARE(list.questionCount(), 0);
    }

    void prefix()
    {
        QCOMPARE(questionPrefix(1), QString("  1. "));
        QCOMPARE(questionPrefix(10), QString("  10. "));
        QCOMPARE(questionPrefix(100), QString("  100. "));
    }

    // Runs are repeated from their seed on any machine: the draws may never
    // change for a given seed.
    void seedFixesTheDraws()
    {
        CompileRandom a(42);
        QCOMPARE(a.random(100), 42);
        QCOMPARE(a.random(0), 0);
        QCOMPARE(a.random(-3), 0);
        CompileRandom b(7);
        CompileRandom c(7);
        for (int i = 0; i < 100; ++i) {
            const int n = 1 + i % 37;
            const int r = b.random(n);
            QCOMPARE(c.random(n), r);
            QVERIFY(r >= 0 && r < n);
        }
    }

    void drawWithoutRule()
    {
        TickList list;
        list.create(5, 1);
        CompileRandom random(1);
        QSet<int> seen;
        for (int i = 0; i < 200; ++i) {
            const int v = list.draw(1, 10, 4, false, random);
            QVERIFY(v >= 10 && v < 14);
            seen.insert(v);
        }
        QCOMPARE(seen.size(), 4);
        QCOMPARE(list.draw(1, 7, 0, false, random), 7); // an empty source gives its first line
        QCOMPARE(list.draw(1, 7, 0, true, random), 7);
    }

    // Only questions no ticket holds in the column can come, each of them.
    void drawAmongUnused()
    {
        TickList list;
        list.create(4, 2);
        list.set(1, 2, 20);
        list.set(2, 2, 22);
        list.set(3, 1, 21); // another column does not count
        list.set(4, 2, 99); // outside the source (the file changed) does not count
        CompileRandom random(3);
        QSet<int> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(list.draw(2, 20, 4, true, random));
        QCOMPARE(seen, (QSet<int>{21, 23}));
    }

    // As many questions as tickets: every column must come out a permutation,
    // which the old limit of 150 retries missed about once in eight runs.
    void noDuplicateInThousandRuns()
    {
        const int tickets = 70;
        const int columns = 3;
        for (quint32 seed = 0; seed < 1000; ++seed) {
            CompileRandom random(seed);
            TickList list;
            list.create(tickets, columns);
            for (int t = 1; t <= tickets; ++t) {
                for (int j = 1; j <= columns; ++j)
                    list.set(t, j, list.draw(j, (j - 1) * tickets, tickets, true, random));
            }
            for (int j = 1; j <= columns; ++j) {
                std::vector<bool> seen(tickets);
                for (int t = 1; t <= tickets; ++t) {
                    const int offset = list.at(t, j) - (j - 1) * tickets;
                    QVERIFY(offset >= 0 && offset < tickets && !seen[size_t(offset)]);
                    seen[size_t(offset)] = true;
                }
            }
        }
    }

    // The first draw of a column is uniform.
    void firstDrawIsUniform()
    {
        int counts[5] = {};
        TickList list;
        list.create(5, 1);
        for (quint32 seed = 0; seed < 5000; ++seed) {
            CompileRandom random(seed);
            ++counts[list.draw(1, 0, 5, true, random)];
        }
        for (int count : counts)
            QVERIFY2(count > 850 && count < 1150, qPrintable(QString::number(count)));
    }
};

QTEST_GUILESS_MAIN(TestTickList)
#include "TestTickList.moc"
