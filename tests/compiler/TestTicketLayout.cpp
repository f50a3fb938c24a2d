#include "base/AppFolders.h"
#include "compiler/TicketLayout.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "support/DocumentProbes.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

QTextCharFormat firstChar(const QTextDocument& doc, int block)
{
    QTextCursor c(doc.findBlockByNumber(block));
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat();
}

// Not a global copy: the text is itself a global of another file.
const QString& mark()
{
    return AppFolders::pageMarkText();
}

} // namespace

class TestTicketLayout : public QObject
{
    Q_OBJECT

private slots:
    void readTemplate_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("headEnd");
        QTest::addColumn<QString>("subTitle");
        QTest::addColumn<int>("signStart");
        QTest::addColumn<int>("signEnd");
        QTest::addColumn<QString>("signature"); // the piece's text

        // Starts: Шапка 0, Билет N 6, Тема 14, Тело 19, Декан 24, Экзаменатор 30.
        const QStringList usual{"Шапка", "Билет N", "Тема", "Тело", "Декан", "Экзаменатор"};
        QTest::newRow("usual") << usual << 13 << "Тема" << 23 << 41 << "\nДекан\nЭкзаменатор";
        QTest::newRow("trailing empty lines and markers")
            << usual + QStringList{"", mark(), "", mark()} << 13 << "Тема" << 23 << 41
            << "\nДекан\nЭкзаменатор";
        // A single signature line after an empty one: a break and that line.
        QTest::newRow("signature after an empty line")
            << QStringList{"Билет N", "Тема", "", "Подпись"} << 7 << "Тема" << 13 << 21
            << "\nПодпись";
        // No N: the header is the whole template, the subtitle line 0.
        QTest::newRow("no title line") << QStringList{"Шапка", "Тема", "Подпись"} << -1 << "Шапка"
                                       << 5 << 18 << "\nТема\nПодпись";
        // The empty template has no signature at all.
        QTest::newRow("empty") << QStringList{""} << -1 << "" << -2 << -1 << "";
        QTest::newRow("only markers") << QStringList{"", mark(), ""} << -1 << "" << -2 << -1 << "";
        // Lower case n and the number sign are no title line.
        QTest::newRow("n and number sign") << QStringList{"билет n", "№ 1", "Подпись"} << -1
                                           << "билет n" << 7 << 19 << "\n№ 1\nПодпись";
    }
    void readTemplate()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, headEnd);
        QFETCH(QString, subTitle);
        QFETCH(int, signStart);
        QFETCH(int, signEnd);
        QFETCH(QString, signature);
        QTextDocument holder;
        holder.setPlainText(lines.join('\n'));
        const CopyRec copy = ::readTemplate(holder, mark());
        QCOMPARE(copy.HeadStart, 0);
        QCOMPARE(copy.HeadEnd, headEnd);
        QCOMPARE(copy.SubTitle, subTitle);
        QCOMPARE(copy.SignStart, signStart);
        QCOMPARE(copy.SignEnd, signEnd);
        if (signEnd >= 0)
            QCOMPARE(Holder::rangeText(holder, signStart, signEnd), signature);
    }

    void findLines()
    {
        QTextDocument holder;
        holder.setPlainText("N 1\nбез\nN 2\nNo\n");
        QCOMPARE(Holder::findLastLine("N", holder), 3);
        QCOMPARE(Holder::findLastLine("N ", holder), 2);
        QCOMPARE(Holder::findLastLine("n", holder), -1);
        QCOMPARE(Holder::findLastLine("", holder), -1);
        QCOMPARE(findSignatureLine(holder, mark()), QString("No"));
    }

    void updateEditAlignCodes()
    {
        QTextDocument doc;
        doc.setPlainText("a\nb\nc");
        QTextCursor c(&doc);
        Holder::updateEditAlign(c, 2);
        QCOMPARE(alignment(doc, 0), Qt::AlignRight);
        QCOMPARE(alignment(doc, 1), Qt::AlignLeft);
        c.setPosition(3, QTextCursor::KeepAnchor); // into the second paragraph
        Holder::updateEditAlign(c, 1);
        QCOMPARE(alignment(doc, 0), Qt::AlignHCenter);
        QCOMPARE(alignment(doc, 1), Qt::AlignHCenter);
        Holder::updateEditAlign(c, 3);
        Holder::updateEditAlign(c, -1);
        QCOMPARE(alignment(doc, 1), Qt::AlignHCenter);
        Holder::updateEditAlign(c, 0);
        QCOMPARE(alignment(doc, 1), Qt::AlignLeft);
        QCOMPARE(alignment(doc, 2), Qt::AlignLeft);
    }

    // The header keeps the template's own paragraphs; the title line becomes
    // the ticket title and the subtitle, both bold at FontSize - 2 and
    // aligned per CaptAlign; the signature lines keep theirs except the last,
    // which joins the paragraph aligned per SignAlign.
    void ticketFromTemplate()
    {
        QTextDocument templ;
        DocumentFile::load(templ, VARNOQ_TEST_DATA "/compiler/template.hbl");
        const CopyRec copy = ::readTemplate(templ, mark());
        ProjectRec rec;
        rec.UseTemplate = true;
        rec.FontSize = 14;
        rec.CaptAlign = 2;
        rec.SignAlign = 0;
        rec.TicketCount = 1;
        QTextDocument target;
        TicketLayout layout(target, rec, templ, copy, AppFolders::pageMarkLine());
        layout.biletTitle(1);
        QTextDocument questions;
        questions.setPlainText("1. Вопрос");
        layout.writeQuestion(1, questions, 0, true);
        layout.biletSign(1);
        QCOMPARE(
            paragraphs(target),
            (QStringList{"Университет", "Кафедра математики", "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N 1",
                         "по дисциплине «Алгебра»", "", "  1. Вопрос", "", "Зав. кафедрой ______",
                         "Экзаменатор ______", AppFolders::pageMarkLine(), "", ""}));
        QCOMPARE(alignment(target, 0), Qt::AlignHCenter);
        QVERIFY(firstChar(target, 0).fontWeight() > QFont::Medium);
        for (int title : {2, 3}) {
            QCOMPARE(alignment(target, title), Qt::AlignRight);
            QVERIFY(firstChar(target, title).fontWeight() > QFont::Medium);
            QCOMPARE(firstChar(target, title).fontPointSize(), 12.0);
        }
        QCOMPARE(alignment(target, 5), Qt::AlignLeft);
        QCOMPARE(firstChar(target, 5).fontWeight(), int(QFont::Normal));
        QCOMPARE(firstChar(target, 5).fontPointSize(), 14.0);
        QCOMPARE(alignment(target, 7), Qt::AlignRight);
        QCOMPARE(alignment(target, 8), Qt::AlignLeft);
        QCOMPARE(alignment(target, 9), Qt::AlignHCenter);
    }

    // A caption line above a title line that holds only the N is the one
    // replaced; the N line stays below the subtitle.
    void captionLineAboveTitleLine()
    {
        QTextDocument templ;
        templ.setPlainText("Шапка\nЭКЗАМЕНАЦИОННЫЙ БИЛЕТ\nN\nПодзаголовок\n\nПодпись");
        const CopyRec copy = ::readTemplate(templ, mark());
        ProjectRec rec;
        rec.UseTemplate = true;
        rec.TicketsPerPage = 0;
        QTextDocument target;
        TicketLayout layout(target, rec, templ, copy, AppFolders::pageMarkLine());
        layout.biletTitle(3);
        QCOMPARE(paragraphs(target),
                 (QStringList{"Шапка", "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N 3", "Подзаголовок", "N", "", ""}));
        layout.biletSign(3);
        QCOMPARE(
            paragraphs(target).mid(5),
            (QStringList{"", "Подпись", "", ""})); // a break, then the line after the empty one
    }

    // Without a title line the whole template is the header.
    void templateWithoutTitleLine()
    {
        QTextDocument templ;
        templ.setPlainText("Шапка\nТема");
        const CopyRec copy = ::readTemplate(templ, mark());
        ProjectRec rec;
        rec.UseTemplate = true;
        QTextDocument target;
        TicketLayout layout(target, rec, templ, copy, AppFolders::pageMarkLine());
        layout.biletTitle(1);
        QCOMPARE(paragraphs(target),
                 (QStringList{"Шапка", "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N 1", "Шапка", "", ""}));
    }

    void loadFormatAllParagraphs()
    {
        QTextDocument doc;
        doc.setPlainText("a\n\nb");
        ProjectRec rec; // 15, 5, 5, 1, 1, 2
        loadFormat(doc, rec);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const Holder::ParagraphValues v = Holder::paragraphValues(QTextCursor(b));
            QCOMPARE(v.firstIndent, 5);
            QCOMPARE(v.nextLinesOffset, 15);
            QCOMPARE(v.rightIndent, 5);
            QCOMPARE(v.spaceBefore, 1);
            QCOMPARE(v.spaceAfter, 1);
        }
    }
};

QTEST_MAIN(TestTicketLayout)
#include "TestTicketLayout.moc"
