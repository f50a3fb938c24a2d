// The settings dialog's rules without a window: spin-box values, the style
// string, count planning, the apply button, apply, defaults and templates.
#include "base/Errors.h"
#include "base/NamedColors.h"
#include "project/ProjectRec.h"
#include "settings/BoundedIntValue.h"
#include "settings/CountPlanning.h"
#include "settings/FontList.h"
#include "settings/StyleString.h"
#include "settings/TemplateFiles.h"
#include "settings/ToolValues.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

using ValueChange = std::function<void(ToolValues&)>;
// QTest keeps table cells as QVariant, so a column type of this kind has to be known to the
// meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(ValueChange)
Q_DECLARE_METATYPE(QList<int>)

class TestSettingsLogic : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a slot with the one of the same name ending in _data: the _data slot fills the
    // table, then the plain slot runs once for each row. Renaming one without the other breaks the
    // pair.
    void spinBoxRule_data();
    void spinBoxRule();
    void spinBoxSteps();
    void styleString_data();
    void styleString();
    void styleBoxClicks();
    void countPlanning_data();
    void countPlanning();
    void countPlanningKeepsBoundsOfEarlierRuns();
    void countPlanningFailingFileKeepsEarlierBounds();
    void applyButton_data();
    void applyButton();
    void applyButtonNeedsSelectedFile();
    void applyWritesControlsCutToFieldSizes();
    void fontDefaults();
    void defaultsFromFiles();
    void windowTitle_data();
    void windowTitle();
    void namedColors();
    void fontPicker();
    void templateListing();
    void findNumString();
    void viewFormatRanges();
    void viewFormatWithoutMarkers();
};

// --- spin boxes -------------------------------------------------------------

void TestSettingsLogic::spinBoxRule_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<QString>("typed"); // empty: the program sets `set` instead
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("value");          // value as read right after
    QTest::addColumn<QString>("afterLeave"); // text once the box is left

    // Typed text is not cut when it is read, only when the box is left: "0" in a box of 1 to 70
    // reads as 0 and turns into 1 on leaving. Planning and the apply button therefore can meet
    // values outside the bounds.
    QTest::newRow("typed 0 reads as 0") << 1 << 70 << "0" << 0 << 0 << "1";
    QTest::newRow("typed above bound reads as typed") << 1 << 70 << "99" << 0 << 99 << "70";
    QTest::newRow("not a number reads as lower bound") << 8 << 24 << "x" << 0 << 8 << "8";
    // The typed text is one blank and not an empty string, because an empty string in this column
    // makes the test call setValue instead.
    QTest::newRow("empty reads as lower bound") << 1 << 100 << " " << 0 << 1 << "1";
    QTest::newRow("negative typed") << 1 << 70 << "-3" << 0 << -3 << "1";
    // Unlike typed text, a value set by the program is brought into the bounds at once, so 5 in a
    // box of 8 to 24 already reads as 8 before leaving.
    QTest::newRow("set below lower") << 8 << 24 << "" << 5 << 8 << "8";
    QTest::newRow("set above upper") << 8 << 24 << "" << 30 << 24 << "24";
    // Equal bounds switch limiting off altogether; they do not pin the value. With 0 and 0, both
    // -40 and 250 stay as they are.
    QTest::newRow("equal bounds bring nothing in") << 0 << 0 << "" << -40 << -40 << "-40";
    QTest::newRow("equal bounds, typed") << 0 << 0 << "250" << 0 << 250 << "250";
    // Count planning can leave the tickets box with an upper bound of 0.
    QTest::newRow("upper below lower: lower wins") << 1 << 0 << "" << 0 << 1 << "1";
    // The result is the same as capping first and raising second: 5 is capped to 0, then raised to
    // 1. The reverse order would end at 0, below the lower bound.
    QTest::newRow("upper below lower: large value") << 1 << 0 << "" << 5 << 1 << "1";
}

void TestSettingsLogic::spinBoxRule()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(QString, typed);
    QFETCH(int, set);
    QFETCH(int, value);
    QFETCH(QString, afterLeave);

    // The third argument is the starting value. The box starts at its lower bound, and each row
    // then replaces that through one of the two ways in.
    BoundedIntValue box(lower, upper, lower);
    if (typed.isEmpty())
        box.setValue(set);
    else
        box.setText(typed);
    QCOMPARE(box.value(), value);
    box.leave();
    QCOMPARE(box.text(), afterLeave);
}

// A step works from the value as read, even one outside the bounds, and limits the result. From 69
// the first step gives 70, and the second would give 71 and is held at 70.
void TestSettingsLogic::spinBoxSteps()
{
    BoundedIntValue tickets(1, 70, 69);
    tickets.stepBy(1);
    tickets.stepBy(1);
    QCOMPARE(tickets.value(), 70);
    tickets.setText("0");
    // The typed 0 is still unlimited here, so the step arrives at -1 and is then raised to the
    // lower bound, 1.
    tickets.stepBy(-1);
    QCOMPARE(tickets.value(), 1);

    // A lowered bound does not touch the value until the box is stepped or left.
    BoundedIntValue questions(1, 100, 50);
    questions.setUpper(30);
    QCOMPARE(questions.value(), 50);
    // The step starts from the old value: 50 plus 1 is 51, which is above the new bound and drops
    // to 30.
    questions.stepBy(1);
    QCOMPARE(questions.value(), 30);

    // The fourth argument is the size of one step. Two steps down from 5 subtract 10 and give -5,
    // and the equal bounds leave the negative value alone.
    BoundedIntValue indent(0, 0, 5, 5);
    indent.stepBy(-2);
    QCOMPARE(indent.value(), -5);
    indent.setValue(2147483645);
    // Adding 5 to 2147483645 would go past the largest int, so the sum has to be formed without
    // int overflow and stops at 2147483647.
    indent.stepBy(1); // no wrap-around at the end of int
    QCOMPARE(indent.value(), 2147483647);
}

// --- style string -----------------------------------------------------------

void TestSettingsLogic::styleString_data()
{
    // The roundTrips column tells whether composing the decoded boxes gives the same string back.
    // Strings that are not recognised decode to no boxes at all, which compose to an empty string,
    // so "bold" and "Underline" are not preserved.
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("none");
    QTest::addColumn<bool>("roundTrips");

    QTest::newRow("empty") << "" << false << false << false << true;
    QTest::newRow("Bold") << "Bold" << true << false << false << true;
    QTest::newRow("Italic") << "Italic" << false << true << false << true;
    QTest::newRow("BoldItalic") << "BoldItalic" << true << true << false << true;
    QTest::newRow("None") << "None" << false << false << true << true;
    QTest::newRow("case matters") << "bold" << false << false << false << false;
    QTest::newRow("unknown") << "Underline" << false << false << false << false;
}

void TestSettingsLogic::styleString()
{
    QFETCH(QString, style);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, none);
    QFETCH(bool, roundTrips);

    const auto boxes = StyleString::decode(style);
    QCOMPARE(boxes.bold, bold);
    QCOMPARE(boxes.italic, italic);
    QCOMPARE(boxes.none, none);
    QCOMPARE(StyleString::compose(boxes) == style, roundTrips);
    // "Обычный" wins when the boxes are set by other means.
    QCOMPARE(StyleString::compose({true, true, true}), QString("None"));
}

// The boxes depend on each other: checking None clears Bold and Italic, and checking either of
// those clears None. The function returns the new state and the caller must store it, as each line
// here does.
void TestSettingsLogic::styleBoxClicks()
{
    using StyleString::Box;
    StyleString::Boxes b;
    b = StyleString::clicked(b, Box::Bold, true);
    b = StyleString::clicked(b, Box::Italic, true);
    QCOMPARE(StyleString::compose(b), QString("BoldItalic"));
    b = StyleString::clicked(b, Box::None, true);
    QVERIFY(!b.bold && !b.italic && b.none);
    QCOMPARE(StyleString::compose(b), QString("None"));
    // Unchecking None does not bring back the Bold and Italic it cleared earlier. All three boxes
    // end up off, which is the empty style and not "None".
    b = StyleString::clicked(b, Box::None, false);
    QCOMPARE(StyleString::compose(b), QString());
    b = StyleString::clicked(b, Box::None, true);
    b = StyleString::clicked(b, Box::Italic, true);
    QVERIFY(!b.none && b.italic);
    b = StyleString::clicked(b, Box::Bold, true);
    b = StyleString::clicked(b, Box::Bold, false); // unchecking touches nothing else
    QVERIFY(b.italic && !b.bold && !b.none);
}

// --- count planning ---------------------------------------------------------

void TestSettingsLogic::countPlanning_data()
{
    // The expected columns cover what planning may change, namely both bounds and both values, and
    // also which files were read and in which order. Where ran is false, the bounds must still be
    // the starting 100 and 70 and tickets must still be 1.
    QTest::addColumn<QList<int>>("lines"); // line count of each listed file
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("noDuplicates");
    QTest::addColumn<bool>("oneFile");
    QTest::addColumn<bool>("maximum");
    QTest::addColumn<QString>("typedQ");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<int>("questionsUpper");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("ticketsUpper");
    QTest::addColumn<int>("tickets");
    QTest::addColumn<QList<int>>("filesRead");

    const QList<int> four{25, 18, 40, 30};
    // Case A: no repeats, several files.
    QTest::newRow("A Q=3") << four << 0 << true << false << false << "3" << true << 4 << 3 << 18
                           << 18 << QList<int>{0, 1, 2};
    // The maximum ignores the typed 3 and takes one question from each of the four files. All four
    // are read, and the shortest, with 18 lines, sets the ticket count.
    QTest::newRow("A maximum") << four << 0 << true << false << true << "3" << true << 4 << 4 << 18
                               << 18 << QList<int>{0, 1, 2, 3};
    // Q is brought down to the number of files before planning: 5 becomes 2, and the shorter of
    // the two files gives 18 tickets.
    QTest::newRow("A Q above F") << QList<int>{25, 18} << 0 << true << false << false << "5" << true
                                 << 2 << 2 << 18 << 18 << QList<int>{0, 1};
    // The shortest file has 0 lines, so the tickets bound becomes 0. That is below the lower bound
    // of 1, and the lower bound wins, so the value reads 1.
    QTest::newRow("A first file empty") << QList<int>{0, 18} << 0 << true << false << false << "2"
                                        << true << 2 << 2 << 0 << 1 << QList<int>{0, 1};
    // Only the first Q files count. The third file has just 2 lines, but with Q=2 it is neither
    // read nor allowed to lower the result of 18.
    QTest::newRow("A short file after the first Q")
        << QList<int>{25, 18, 2} << 0 << true << false << false << "2" << true << 3 << 2 << 18 << 18
        << QList<int>{0, 1};
    // A Q below 1 stops the run before a file is read or a bound is changed. The typed value stays
    // in the box, so questions still reads 0.
    QTest::newRow("A Q=0 stops") << four << 0 << true << false << false << "0" << false << 100 << 0
                                 << 70 << 1 << QList<int>{};
    QTest::newRow("A negative Q stops") << four << 0 << true << false << false << "-2" << false
                                        << 100 << -2 << 70 << 1 << QList<int>{};
    // Case B: no repeats, all questions from the selected file.
    QTest::newRow("B Q=3") << QList<int>{5, 100} << 1 << true << true << false << "3" << true << 100
                           << 3 << 33 << 33 << QList<int>{1};
    // With one file and no repeats, tickets are the line count divided by Q and rounded down: 100
    // / 7 gives 14, and 100 / 3 gives 33. The questions bound becomes the line count of the
    // selected file, not the number of files.
    QTest::newRow("B Q=7") << QList<int>{5, 100} << 1 << true << true << false << "7" << true << 100
                           << 7 << 14 << 14 << QList<int>{1};
    // Q is limited by the file first, from 5 to 2, and only then divides: 2 / 2 gives 1 ticket.
    // Dividing by the typed 5 would give 0.
    QTest::newRow("B short file") << QList<int>{2} << 0 << true << true << false << "5" << true << 2
                                  << 2 << 1 << 1 << QList<int>{0};
    // An index of -1 means that no file is selected, so there is no line count to plan from and
    // nothing changes.
    QTest::newRow("B nothing selected") << QList<int>{2} << -1 << true << true << false << "5"
                                        << false << 100 << 5 << 70 << 1 << QList<int>{};
    QTest::newRow("B Q=0 stops") << QList<int>{9} << 0 << true << true << false << "0" << false
                                 << 100 << 0 << 70 << 1 << QList<int>{};
    // Case C: repeats allowed, several files; no file is read.
    QTest::newRow("C Q=6") << four << 0 << false << false << false << "6" << true << 4 << 4 << 70
                           << 30 << QList<int>{};
    // With repeats allowed the line counts do not matter: tickets become 30 under the unchanged
    // bound of 70. Q is still held to the number of files, so 6 drops to 4 in the row above while
    // 2 stays here.
    QTest::newRow("C Q=2") << four << 0 << false << false << false << "2" << true << 4 << 2 << 70
                           << 30 << QList<int>{};
    // Case D: repeats allowed, one file: the questions value is not touched.
    QTest::newRow("D") << four << 2 << false << true << false << "45" << true << 30 << 45 << 70
                       << 30 << QList<int>{};
}

// Q is entered with setText and not setValue, because setValue would raise 0 and -2 to 1 and the
// rows that must stop would never be tried.
void TestSettingsLogic::countPlanning()
{
    QFETCH(QList<int>, lines);
    QFETCH(int, selected);
    QFETCH(bool, noDuplicates);
    QFETCH(bool, oneFile);
    QFETCH(bool, maximum);
    QFETCH(QString, typedQ);

    BoundedIntValue tickets(1, 70, 1);
    BoundedIntValue questions(1, 100, 1);
    questions.setText(typedQ);
    QList<int> read;
    // Records each index as it is asked for, so the test also catches a file read without need,
    // read twice or read out of order.
    const auto lineCount = [&](int i) {
        read << i;
        return lines.at(i);
    };
    // The fields are filled by position: number of files, selected index, noDuplicates, oneFile.
    // The last two are both bool, so swapping them would compile and silently plan another case.
    CountPlanning::Inputs in{int(lines.size()), selected, noDuplicates, oneFile};
    const bool ran = maximum ? CountPlanning::maximum(in, tickets, questions, lineCount)
                             : CountPlanning::gangValue(in, tickets, questions, lineCount);

    QTEST(ran, "ran");
    QTEST(questions.upper(), "questionsUpper");
    QTEST(questions.value(), "questions");
    QTEST(tickets.upper(), "ticketsUpper");
    QTEST(tickets.value(), "tickets");
    QTEST(read, "filesRead");
}

void TestSettingsLogic::countPlanningKeepsBoundsOfEarlierRuns()
{
    // Case B on a three-line file leaves the questions bound at 3; with
    // one-file mode off, "Максимально" with five files first brings Q := 5
    // into that bound, so it plans with 3.
    BoundedIntValue tickets(1, 70, 1);
    BoundedIntValue questions(1, 100, 1);
    const QList<int> lines{3, 10, 10, 10, 10};
    const auto lineCount = [&](int i) { return lines.at(i); };
    // Q is 1 here, so the three lines of the first file give 3 / 1 = 3 tickets and a questions
    // bound of 3. Both boxes are passed on to the next call with these bounds.
    QVERIFY(CountPlanning::gangValue({5, 0, true, true}, tickets, questions, lineCount));
    QCOMPARE(questions.upper(), 3);
    // The bound rises to 5 only after Q has been cut to 3, so the value stays at 3. The first
    // three files have 3, 10 and 10 lines, and the shortest gives 3 tickets.
    QVERIFY(CountPlanning::maximum({5, 0, true, false}, tickets, questions, lineCount));
    QCOMPARE(questions.value(), 3);
    QCOMPARE(questions.upper(), 5);
    QCOMPARE(tickets.value(), 3);
}

// Planning does not undo its work when a file cannot be read. The questions box starts at 9 and is
// already cut to the three files when the second one throws, while the tickets bound waits for all
// the line counts and keeps its 70.
void TestSettingsLogic::countPlanningFailingFileKeepsEarlierBounds()
{
    BoundedIntValue tickets(1, 70, 1);
    BoundedIntValue questions(1, 100, 9);
    const auto lineCount = [](int i) -> int {
        if (i == 1)
            throw FileError::cannotOpen("/nowhere/b.vop", "No such file");
        return 10;
    };
    QVERIFY_THROWS_EXCEPTION(
        FileError, CountPlanning::gangValue({3, 0, true, false}, tickets, questions, lineCount));
    QCOMPARE(questions.upper(), 3); // set before the failing file was read
    QCOMPARE(questions.value(), 3);
    QCOMPARE(tickets.upper(), 70);
}

// --- apply button -----------------------------------------------------------

void TestSettingsLogic::applyButton_data()
{
    // Each row holds a function that edits values freshly taken from a default record, so whatever
    // it sets is the only difference the button can react to.
    QTest::addColumn<ValueChange>("change");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("nothing changed") << ValueChange([](ToolValues&) {}) << false;
    QTest::newRow("tickets") << ValueChange([](ToolValues& v) { v.ticketCount = 5; }) << true;
    QTest::newRow("typed 0 questions")
        << ValueChange([](ToolValues& v) { v.questionCount = 0; }) << true;
    // Captions are compared exactly: a blank at the end counts as a change, and so does a
    // different letter case in the next row.
    QTest::newRow("caption with trailing blank")
        << ValueChange([](ToolValues& v) { v.caption = "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ "; }) << true;
    QTest::newRow("caption case") << ValueChange([](ToolValues& v) {
        v.caption = "Экзаменационный билет";
    }) << true;
    // The changed ticket count alone would enable the button, which shows that an empty caption
    // overrules other changes.
    QTest::newRow("empty caption") << ValueChange([](ToolValues& v) {
        v.caption.clear();
        v.ticketCount = 5;
    }) << false;
    QTest::newRow("template toggled")
        << ValueChange([](ToolValues& v) { v.useTemplate = true; }) << true;
    QTest::newRow("other template")
        << ValueChange([](ToolValues& v) { v.templatePath = "/base/Shablons/Exam.hbl"; }) << true;
    // While useColor is off, a different colour is not a change worth applying. The next row makes
    // the same edit with useColor on, and there the button is enabled.
    QTest::newRow("colour while Цвет off")
        << ValueChange([](ToolValues& v) { v.fontColor = 0x0000FF; }) << false;
    QTest::newRow("colour while Цвет on") << ValueChange([](ToolValues& v) {
        v.useColor = true;
        v.fontColor = 0x0000FF;
    }) << true;
    QTest::newRow("Цвет on, same colour")
        << ValueChange([](ToolValues& v) { v.useColor = true; }) << true; // UseColor itself differs
    // An empty font name is compared like other text, so it differs from the name in the record
    // and enables the button.
    QTest::newRow("font not installed")
        << ValueChange([](ToolValues& v) { v.fontName.clear(); }) << true;
    QTest::newRow("style None") << ValueChange([](ToolValues& v) { v.style.none = true; }) << true;
    QTest::newRow("per page Откл")
        << ValueChange([](ToolValues& v) { v.ticketsPerPage = 0; }) << true;
    QTest::newRow("paragraph value") << ValueChange([](ToolValues& v) { v.lSpacing = 3; }) << true;
    QTest::newRow("head alignment") << ValueChange([](ToolValues& v) { v.headAlign = 2; }) << true;
}

void TestSettingsLogic::applyButton()
{
    QFETCH(ValueChange, change);
    const ProjectRec rec = defaultProjectRec("/base/");
    ToolValues v = ToolLogic::fromRecord(rec);
    change(v);
    QTEST(ToolLogic::okEnabled(v, rec), "enabled");
}

// The last argument of updateButton tells whether a file is selected. Without one, all three
// buttons are off even though the ticket count differs from the record.
void TestSettingsLogic::applyButtonNeedsSelectedFile()
{
    const ProjectRec rec = defaultProjectRec("/base/");
    ToolValues v = ToolLogic::fromRecord(rec);
    v.ticketCount = 7;
    auto b = ToolLogic::updateButton(v, rec, true);
    QVERIFY(b.ok && b.optimum && b.maximum);
    b = ToolLogic::updateButton(v, rec, false);
    QVERIFY(!b.ok && !b.optimum && !b.maximum);
    // One-file mode switches off only the maximum button. The other two stay on, so planning for
    // the selected file and applying are still possible.
    v.oneFile = true;
    b = ToolLogic::updateButton(v, rec, true);
    QVERIFY(b.ok && b.optimum && !b.maximum);
    // Counts planned back to the record's own values enable nothing.
    v = ToolLogic::fromRecord(rec);
    QVERIFY(!ToolLogic::updateButton(v, rec, true).ok);
}

// Text longer than its field is cut without an error. The limit counts characters and not bytes:
// 70 Cyrillic letters keep 64, although these take 128 bytes in UTF-8.
void TestSettingsLogic::applyWritesControlsCutToFieldSizes()
{
    ProjectRec rec = defaultProjectRec("/base/");
    rec.Files[0] = "/base/Vops/a.vop";
    rec.FileCount = 1;
    ToolValues v = ToolLogic::fromRecord(rec);
    v.caption = QString(70, QChar(u'Б'));
    // This path has 85 characters, 1 + 80 + 4, and the font name below has 65, just one over the
    // limit of 64.
    v.templatePath = "/" + QString(80, 'x') + ".hbl";
    v.fontName = QString(65, 'F');
    v.style = {true, true, false};
    v.useColor = false;
    v.fontColor = 0x00FF00;
    v.ticketCount = 12;
    v.ticketsPerPage = 0;
    ToolLogic::applyTo(v, rec);
    QCOMPARE(rec.TicketCaption, QString(64, QChar(u'Б')));
    QCOMPARE(rec.TemplateFile.size(), 64);
    QCOMPARE(rec.FontName, QString(64, 'F'));
    QCOMPARE(rec.FontStyle, QString("BoldItalic"));
    QCOMPARE(rec.FontColor, 0x00FF00); // kept while unused
    QCOMPARE(rec.TicketCount, 12);
    QCOMPARE(rec.TicketsPerPage, 0);
    // The list of files is not among the dialog's values, so applying must leave it and its count
    // as they were.
    QCOMPARE(rec.Files[0], QString("/base/Vops/a.vop"));
    QCOMPARE(rec.FileCount, 1);
    // Applying what the record holds changes nothing.
    ProjectRec again = rec;
    // This holds because the record's texts are already cut. If fromRecord and applyTo did not
    // mirror each other, opening the settings and applying them unchanged would alter the project.
    ToolLogic::applyTo(ToolLogic::fromRecord(rec), again);
    QCOMPARE(again, rec);
}

// The style, colour switch, font name and size start away from their defaults, so a reset that is
// left out shows up. The ticket count is set to prove that values outside the font group are kept.
void TestSettingsLogic::fontDefaults()
{
    ToolValues v;
    v.style = {true, true, false};
    v.useColor = true;
    v.fontColor = 0x0000FF;
    v.fontName = "DejaVu Sans";
    v.fontSize = 20;
    v.ticketCount = 9;
    ToolLogic::fontDefaults(v);
    QCOMPARE(StyleString::compose(v.style), QString());
    QVERIFY(!v.useColor);
    QCOMPARE(v.fontColor, 0x0000FFu); // the colour stays selected
    QCOMPARE(v.fontName, QString("Times New Roman"));
    QCOMPARE(v.fontSize, 10);
    QCOMPARE(v.ticketCount, 9);
}

// Tickets become the shortest line count, 9 out of 12, 9 and 20, and questions become the number
// of files, 3. Comparing whole records proves that the other fields keep their plain defaults.
void TestSettingsLogic::defaultsFromFiles()
{
    const QList<int> lines{12, 9, 20};
    QList<int> read;
    const ProjectRec rec = ToolLogic::defaultsFromFiles("/base/", 3, [&](int i) {
        read << i;
        return lines.at(i);
    });
    QCOMPARE(read, QList<int>({0, 1, 2}));
    ProjectRec expected = defaultProjectRec("/base/");
    expected.TicketCount = 9;
    expected.QuestionCount = 3;
    QCOMPARE(rec, expected);

    // A file that cannot be read ends the call with its exception, so the caller gets no record
    // built from only some of the files.
    QVERIFY_THROWS_EXCEPTION(FileError, ToolLogic::defaultsFromFiles("/base/", 2, [](int i) -> int {
                                 if (i == 1)
                                     throw FileError::cannotOpen("/x.vop", "gone");
                                 return 4;
                             }));
}

void TestSettingsLogic::windowTitle_data()
{
    QTest::addColumn<QString>("lastProject");
    QTest::addColumn<QString>("title");
    QTest::newRow("never saved") << "Untitled"
                                 << "Параметры проекта:   Untitled";
    QTest::newRow("saved") << "/base/Projects/Physics.zpj"
                           << "Параметры проекта:   Physics";
    // The path may come from a project saved under Windows, so backslashes must separate folders
    // on Linux too, where Qt's own path functions take them for ordinary characters.
    QTest::newRow("from Windows") << "C:\\Varnoq\\Projects\\Физика.zpj"
                                  << "Параметры проекта:   Физика";
}

void TestSettingsLogic::windowTitle()
{
    QFETCH(QString, lastProject);
    QTEST(ToolLogic::windowTitle(lastProject), "title");
}

// --- pickers ----------------------------------------------------------------

void TestSettingsLogic::namedColors()
{
    const auto& all = NamedColors::all();
    QSet<quint32> values;
    QSet<QString> names;
    for (const auto& e : all) {
        values.insert(e.bgr);
        names.insert(e.name);
        QCOMPARE(e.bgr & 0xFF000000u, 0u);
    }
    // The sets drop duplicates, so equal sizes prove that no colour value or name occurs twice. A
    // repeated value would make the lookup by colour ambiguous.
    QCOMPARE(values.size(), int(all.size()));
    QCOMPARE(names.size(), int(all.size()));
    QCOMPARE(NamedColors::indexOf(0x000000FF), 9); // red: lowest byte is red
    QCOMPARE(QString(all[9].key), QString("red"));
    QCOMPARE(NamedColors::displayName(0x00800000), QString("Тёмно-синий")); // navy
    // A colour without a name is shown by its parts, read from the lowest byte up: 0x56 is 86 for
    // red, 0x34 is 52 for green and 0x12 is 18 for blue.
    QCOMPARE(NamedColors::displayName(0x00123456), QString("RGB(86, 52, 18)"));
}

// The picker adds Courier New and Times New Roman to the installed fonts and sorts the result, so
// both can be chosen where they are not installed.
void TestSettingsLogic::fontPicker()
{
    const QStringList names =
        FontList::pickerNames({"Liberation Serif", "DejaVu Sans", "Liberation Mono"});
    QCOMPARE(names, QStringList({"Courier New", "DejaVu Sans", "Liberation Mono",
                                 "Liberation Serif", "Times New Roman"}));
    // The lookup ignores letter case and returns a position in the sorted list, or -1 for a name
    // that is not in it.
    QCOMPARE(FontList::indexOf(names, "times new roman"), 4);
    QCOMPARE(FontList::indexOf(names, "Arial"), -1);
    // A font that is installed and also added by the picker must appear only once.
    QVERIFY(
        FontList::pickerNames({"Times New Roman", "Liberation Serif"}).count("Times New Roman") ==
        1);
}

// --- templates --------------------------------------------------------------

static void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 x}");
}

// Four of the entries must be left out: another extension, a bare ".hbl" with no name before it,
// the extension in capitals, and a folder whose name ends in .hbl.
void TestSettingsLogic::templateListing()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    touch(folder + "DEMO.hbl");
    touch(folder + "Exam.hbl");
    touch(folder + "notes.txt");
    touch(folder + ".hbl");
    touch(folder + "UPPER.HBL");
    QVERIFY(QDir().mkdir(folder + "folder.hbl"));
    QStringList names = TemplateFiles::listTemplateNames(folder, "hbl");
    // Sorted here so that the test does not depend on the order in which the names are returned.
    names.sort();
    QCOMPARE(names, QStringList({"DEMO", "Exam"}));
    // A folder that does not exist gives an empty list and not an error.
    QCOMPARE(TemplateFiles::listTemplateNames(folder + "missing/", "hbl"), QStringList());
    QCOMPARE(TemplateFiles::templatePath(folder, "Exam"), folder + "Exam.hbl");
}

// Each list entry becomes one text block, empty strings included, so an index in the list is also
// the block number that the tests use.
static void setLines(QTextDocument& doc, const QStringList& lines)
{
    doc.setPlainText(lines.join('\n'));
    // Everything centred to begin with, so that every alignment set shows.
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(f);
}

// The search gives the number of the last block that contains the text anywhere in it, or -1. Here
// "1----" stands at the start of block 5 and again inside block 7, and 7 is the answer.
void TestSettingsLogic::findNumString()
{
    QTextDocument doc;
    setLines(doc, {"Шапка", "Кафедра", "", "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N", "подзаголовок",
                   "1---- вопрос", "2---- вопрос", "x 1---- снова"});
    QCOMPARE(TemplateFiles::findNumString(" N", doc), 3);
    QCOMPARE(TemplateFiles::findNumString("1----", doc), 7); // the last match counts
    QCOMPARE(TemplateFiles::findNumString(" n", doc), -1);   // case-sensitive
    QCOMPARE(TemplateFiles::findNumString("№", doc), -1);
}

// The mask drops the vertical flags, so the result can be compared with a plain left, right or
// centre value.
static Qt::Alignment alignmentOf(const QTextDocument& doc, int block)
{
    return doc.findBlockByNumber(block).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

void TestSettingsLogic::viewFormatRanges()
{
    // A template drawn the usual way: header, title and subtitle lines, three
    // sample lines, an empty line and the signature.
    QTextDocument doc;
    setLines(doc, {"Министерство", "Кафедра", "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N 1", "по дисциплине",
                   "1---- вопрос", "2---- вопрос", "3---- вопрос", "", "Заведующий кафедрой"});
    TemplateFiles::Layout l;
    // In these three fields 0 stands for left and 2 for right, as the expected list below shows.
    l.headAlign = 2;
    l.captAlign = 0;
    l.signAlign = 2;
    l.fIndent = 6;
    l.lIndent = 12;
    l.rIndent = 3;
    l.sBefore = 9;
    l.sAfter = 0;
    l.lSpacing = 4;
    // Building the text has already marked the document as modified. Clearing the flag here makes
    // the last check prove that viewFormat sets it.
    doc.setModified(false);
    TemplateFiles::viewFormat(doc, l);

    // Blocks 0 and 1 are the header, 2 and 3 the title with its subtitle, and 8 the signature.
    // Blocks 4 to 7, the samples and the empty line, must keep the centring given by setLines.
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    const QList<Qt::Alignment> expected{right,  right,  left,   left, centre,
                                        centre, centre, centre, right};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(alignmentOf(doc, i) == expected[i], qPrintable(QString::number(i)));
    // Layout values are in points and block formats in pixels at 96 per inch, so 9 points before a
    // paragraph become 12 pixels.
    const double px = 96.0 / 72.0;
    for (int i = 0; i < doc.blockCount(); ++i) {
        const QTextBlockFormat f = doc.findBlockByNumber(i).blockFormat();
        // Indents and spacing belong to the numbered sample lines alone; the other blocks must
        // keep a top margin of 0.
        const bool sample = i >= 4 && i <= 6;
        QCOMPARE(f.topMargin(), sample ? 9 * px : 0.0);
        if (sample) {
            // Qt adds the text indent to the left margin for the first line only. The left margin
            // is 6 + 12 = 18 points, so the text indent has to be -12 points to start the first
            // line at 6.
            QCOMPARE(f.leftMargin() + f.textIndent(), 6 * px); // the first line
            QCOMPARE(f.leftMargin(), 18 * px);                 // the following lines
            QCOMPARE(f.rightMargin(), 3 * px);
        }
    }
    QVERIFY(doc.isModified());
}

void TestSettingsLogic::viewFormatWithoutMarkers()
{
    QTextDocument doc;
    setLines(doc, {"one", "two", "three"});
    TemplateFiles::Layout l;
    l.headAlign = 2;
    l.captAlign = 7; // not an alignment: left as it is
    l.signAlign = 0;
    TemplateFiles::viewFormat(doc, l);
    // Without markers every sum is 0: the header range 1..-1 covers the
    // start of line 0; the signature range runs from 12 (past the end) back
    // to 11, inside the last line.
    QCOMPARE(alignmentOf(doc, 0), Qt::AlignRight);
    // The middle line lies in neither range, so it keeps the centring from setLines.
    QCOMPARE(alignmentOf(doc, 1), Qt::AlignHCenter);
    QCOMPARE(alignmentOf(doc, 2), Qt::AlignLeft);

    QTextDocument empty;
    TemplateFiles::viewFormat(empty, l); // must not fail
}

// The generated main creates the application object that QTextDocument needs for its fonts and
// layout, then runs the test slots.
QTEST_MAIN(TestSettingsLogic)
#include "TestSettingsLogic.moc"
