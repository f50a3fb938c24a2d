// The settings dialog offscreen, with a fake main window and scripted prompts.
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "settings/SettingsHost.h"
#include "settings/SettingsTexts.h"
#include "settings/SettingsWidgets.h"
#include "settings/ToolDialog.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// Stands in for the main window behind the SettingsHost interface. The fields are public so that a
// test can change the record, the selection or the project name while the dialog exists. Such a
// change sends no signal, so the dialog picks it up when it is next shown or when a control
// changes.
class FakeHost : public SettingsHost
{
public:
    ProjectRec rec;
    // Kept apart from rec.FileCount: a test that adds a file has to raise both, as countButtons
    // does when it goes from 3 to 4.
    int listCount = 0;
    // Zero-based index in the file list; -1 stands for no selection, which blocks "Применить" and
    // the count buttons.
    int selected = 0;
    QString base;
    // The dialog title shows the bare name of this path: "Projects/Physics.zpj" gives "Physics".
    QString last = "Untitled";
    ScriptedPrompts scripted;
    // Tells an Apply that wrote the record from a close that did not, since after the "Отмена"
    // answer the dialog result is Accepted as well.
    int applied = 0;
    QMap<QString, int> fakeLines; // line counts that replace reading the file

    ProjectRec& project() override { return rec; }
    int fileListCount() const override { return listCount; }
    int fileListSelected() const override { return selected; }
    QString baseDir() const override { return base; }
    QString lastProject() const override { return last; }
    Prompts& prompts() override { return scripted; }
    void projectApplied() override { ++applied; }
    void showHelp() override {}
    void runFontCommand() override {}
    // A path found in fakeLines gets its faked count; other paths go to the real reader in
    // SettingsHost. The lookup is by exact string, so the keys must be the local paths the dialog
    // asks for, not the form stored in the record.
    int questionLineCount(const QString& path) override
    {
        if (fakeLines.contains(path))
            return fakeLines.value(path);
        return SettingsHost::questionLineCount(path);
    }
};

// A file that cannot be opened gives an empty array, the same as an empty file, so this helper
// suits comparing contents and not checking that a file exists.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test gets a fresh folder, host and dialog from init(), changes the host's record if it
// needs to, and then calls show(), which loads the record into the controls. From there it works
// the widgets, found by object name, and checks the controls, the record and the scripted prompts.
class TestToolDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingShowsTheProjectUnchanged();
    void applyButtonFollowsTheControls();
    void openingAboveAPlannedBound();
    void styleBoxesAndApply();
    void countButtons();
    void countButtonsReportAFileThatCannotBeOpened();
    void defaultsFromTheFiles();
    void fontDefaults();
    void choosingTemplates();
    void saveAsAsksAgainForAnExistingName();
    void saveWithoutAFileIsSaveAs();
    void windowsPathsOfTheProject();
    void saveAsIntoAFolderThatCannotBeWritten();
    void saveQuestionOnApply();
    void hintsFollowThePointer();
    void styleCommandsActOnThePreview();
    void appliedSettingsReachTheNextCompile();
    void templatePathIsShown();

private:
    // Looks a control up by its object name, so a name changed in the dialog must be changed here
    // too. A missing control ends the whole run through qFatal: QVERIFY leaves by a plain return
    // and does not fit a function that has to return a value.
    template <typename W> W* child(const char* name)
    {
        W* w = m_dialog->findChild<W*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // btOk is the "Применить" button; its enabled state is how the tests see whether the dialog
    // finds something to apply.
    bool okEnabled() { return child<QPushButton>("btOk")->isEnabled(); }
    // The index is the zero-based position among the group's radio buttons in child order, not the
    // value kept in the record. click() acts as a user's click does, so the dialog's handlers run.
    void clickRadio(const char* group, int index)
    {
        child<RadioGroup>(group)->findChildren<QRadioButton*>().at(index)->click();
    }
    // Selecting everything first makes the keys replace the old text. Typing differs from
    // setValue: the box keeps the focus state it had, so a number outside the bounds can stand
    // there until the box is left.
    void typeInto(QWidget* box, const QString& text)
    {
        QLineEdit* edit = box->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The name is given without a folder or extension: "Exam" leads to Shablons/Exam.hbl. The
    // Return key ends the typing and makes the name a choice.
    void chooseTemplate(const char* list, const QString& name)
    {
        QLineEdit* edit = child<QComboBox>(list)->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Plain joining works here and in vop() because init() gives base a trailing slash.
    QString templates() const { return m_host->base + "Shablons/"; }
    QString vop(const char* name) const { return m_host->base + "Vops/" + name; }

    // Owned by hand: init() creates it and cleanup() deletes it, which also removes the folder
    // from disk.
    QTemporaryDir* m_dir = nullptr;
    std::unique_ptr<FakeHost> m_host;
    // Holds a reference to the host, so it must go first. Being declared after m_host it is
    // destroyed before it, and cleanup() keeps the same order.
    std::unique_ptr<ToolDialog> m_dialog;
};

// Drops messages that begin with this one phrase and hands the others on with their type and
// context, so other warnings still reach the output.
static void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The offscreen platform's notes about what it cannot do are no finding.
    if (text.startsWith("This plugin does not support"))
        return;
    qt_message_output(type, context, text);
}

// Qt Test calls this once before the first test, so the message filter stays in place for the
// whole run.
void TestToolDialog::initTestCase()
{
    qInstallMessageHandler(quietOffscreen);
}

// Runs before every test. The fixture tree is copied first, then the host's record is filled with
// paths into the copy, and the dialog comes last because it takes a reference to the host. It is
// left hidden so that a test can still change the record before the first load.
void TestToolDialog::init()
{
    // A base folder of its own for every test: the dialog writes templates.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The trailing slash matters: the paths in these tests are made by appending to this string.
    const QString base = m_dir->path() + "/";
    const QString fixture = QStringLiteral(VARNOQ_TEST_DATA) + "/settings";
    QDirIterator it(fixture, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // Keeping the relative path carries the subfolders over: settings/Shablons/DEMO.hbl
        // becomes Shablons/DEMO.hbl under the base folder.
        const QString to = base + QDir(fixture).relativeFilePath(from);
        // QFile::copy does not create folders, so the target's folder has to exist before the
        // copy.
        QDir().mkpath(QFileInfo(to).path());
        QVERIFY(QFile::copy(from, to));
    }

    m_host = std::make_unique<FakeHost>();
    m_host->base = base;
    m_host->rec = defaultProjectRec(base);
    QCOMPARE(m_host->rec.TemplateFile, base + "Shablons/DEMO.hbl"); // not cut
    const char* files[] = {"a.vop", "b.vop", "c.vop"};
    for (int i = 0; i < 3; ++i)
        m_host->rec.Files[size_t(i)] = vop(files[i]);
    // The record's file count and the main window's list length must agree for an ordinary
    // project, so both are set to 3.
    m_host->rec.FileCount = 3;
    m_host->listCount = 3;
    m_dialog = std::make_unique<ToolDialog>(*m_host);
}

// The dialog refers to the host, so it is destroyed first. The folder goes last, when nothing that
// works with its files is left. Qt Test calls this after a failed test too.
void TestToolDialog::cleanup()
{
    m_dialog.reset();
    m_host.reset();
    delete m_dir;
    m_dir = nullptr;
}

// Checks that loading a record is not itself a change: the controls show its values and
// "Применить" stays off. The title from the form is replaced when the dialog is shown.
void TestToolDialog::openingShowsTheProjectUnchanged()
{
    QCOMPARE(m_dialog->windowTitle(), SettingsTexts::designTitle);
    m_dialog->show();
    QCOMPARE(m_dialog->windowTitle(), QString("Параметры проекта:   Untitled"));
    QVERIFY(!okEnabled());
    QCOMPARE(child<QLabel>("HintPnl")->text(), QString("Главные настройки"));
    QCOMPARE(child<QComboBox>("cbCaptName")->currentText(), m_host->rec.TicketCaption);
    QCOMPARE(child<QComboBox>("FontBox")->currentText(), QString("Times New Roman"));
    QCOMPARE(child<QComboBox>("ShablName1")->currentText(), QString("DEMO"));
    QCOMPARE(child<QComboBox>("ShablName2")->currentText(), QString("DEMO"));
    QStringList listed;
    for (int i = 0; i < child<QComboBox>("ShablName2")->count(); ++i)
        listed << child<QComboBox>("ShablName2")->itemText(i);
    // Sorted because the order of the entries is not what is checked here, just which templates
    // are offered.
    listed.sort();
    QCOMPARE(listed, QStringList({"DEMO", "Exam"}));
    QTextEdit* preview = child<QTextEdit>("RxShabl");
    QVERIFY(preview->toPlainText().contains("N 1"));
    // Loading the template and formatting it must not leave the document marked as modified, or
    // Apply would ask about saving a file nobody edited.
    QVERIFY(!preview->document()->isModified());
    QVERIFY(child<ColorPicker>("ColorBox")->isHidden());

    // The page caption follows the active page.
    child<QTabWidget>("PageControl1")->setCurrentIndex(2);
    QCOMPARE(child<QLabel>("HintPnl")->text(), QString("Шрифт и страница"));

    // A saved project shows its name.
    m_dialog->hide();
    m_host->last = m_host->base + "Projects/Physics.zpj";
    m_dialog->show();
    QCOMPARE(m_dialog->windowTitle(), QString("Параметры проекта:   Physics"));

    // Indexes out of range (a damaged project file) come to the nearest item.
    m_dialog->hide();
    // One value lies above its range and one below: 7 comes to 2 and -4 comes to -1.
    m_host->rec.CaptAlign = 7;
    m_host->rec.TicketsPerPage = -4;
    m_dialog->show();
    QCOMPARE(m_dialog->values().captAlign, 2);
    QCOMPARE(m_dialog->values().ticketsPerPage, -1);
    // The corrected 2 and -1 differ from the stored 7 and -4, so the dialog offers to apply them
    // although the user touched nothing.
    QVERIFY(okEnabled());
}

// Goes through the rule for "Применить": the values differ from the record, the caption is not
// empty and a file is selected. The steps build on each other, so each part puts its control back
// before the next one starts.
void TestToolDialog::applyButtonFollowsTheControls()
{
    m_dialog->show();
    QCheckBox* shabl = child<QCheckBox>("Shabl");
    shabl->click();
    QVERIFY(okEnabled());
    // The second click restores the record's value, and the button goes off again: the values are
    // compared with the record, it is not enough that something was touched.
    shabl->click();
    QVERIFY(!okEnabled());

    // The first offered caption ends in a blank; the default does not.
    QComboBox* caption = child<QComboBox>("cbCaptName");
    caption->setCurrentIndex(0);
    QVERIFY(okEnabled());
    caption->setEditText(m_host->rec.TicketCaption);
    QVERIFY(!okEnabled());
    // Makes a difference that would enable the button by itself, so that the empty caption below
    // is what turns it off.
    child<QCheckBox>("Dubl")->click();
    QVERIFY(okEnabled());
    caption->setEditText(QString());
    QVERIFY(!okEnabled()); // an empty caption is never applied
    caption->setEditText(m_host->rec.TicketCaption);
    child<QCheckBox>("Dubl")->click();
    QVERIFY(!okEnabled());

    // The colour counts only while "Цвет" is checked.
    ColorPicker* colour = child<ColorPicker>("ColorBox");
    colour->setColor(0x000000FF);
    QVERIFY(!okEnabled());
    child<QCheckBox>("Col1")->click();
    QVERIFY(!colour->isHidden());
    QVERIFY(okEnabled());
    colour->setColor(0);
    QVERIFY(okEnabled()); // UseColor itself still differs
    child<QCheckBox>("Col1")->click();
    QVERIFY(colour->isHidden());
    QVERIFY(!okEnabled());

    // A typed count counts as typed, before the box brings it in.
    typeInto(child<BoundedSpinBox>("seCountVop"), "0");
    QCOMPARE(child<BoundedSpinBox>("seCountVop")->value(), 0);
    QVERIFY(okEnabled());
    // Leaving the box brings it into its bounds.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The event is sent straight to the box, so the test does not depend on which widget has the
    // focus offscreen.
    QApplication::sendEvent(child<BoundedSpinBox>("seCountVop"), &out);
    QCOMPARE(child<BoundedSpinBox>("seCountVop")->value(), 1);
    QVERIFY(!okEnabled());

    clickRadio("CountBilPageBox", 0);
    QVERIFY(okEnabled());
    // Index 2 is the choice that matches the record, so the button goes off.
    clickRadio("CountBilPageBox", 2);
    QVERIFY(!okEnabled());

    // Nothing selected in the main window's list: no button may be pressed.
    m_host->selected = -1;
    // Changing the host's selection does not notify the dialog; a click on some control makes it
    // look at the selection again.
    child<QCheckBox>("Hide")->click();
    QVERIFY(!okEnabled());
    QVERIFY(!child<QPushButton>("btOptim")->isEnabled());
    QVERIFY(!child<QPushButton>("btMax")->isEnabled());
    m_host->selected = 0;
    // With "One" checked the plan works on the selected file alone: btOptim is available and btMax
    // is not.
    child<QCheckBox>("One")->click();
    QVERIFY(okEnabled());
    QVERIFY(child<QPushButton>("btOptim")->isEnabled());
    QVERIFY(!child<QPushButton>("btMax")->isEnabled());

    // A font the picker does not list reads as an empty name.
    m_dialog->hide();
    m_host->rec.FontName = "No Such Font";
    m_host->rec.OneFile = false;
    m_dialog->show();
    // The empty name differs from the stored "No Such Font", so applying is offered.
    QCOMPARE(m_dialog->values().fontName, QString());
    QVERIFY(okEnabled());
    m_host->rec.FontName = "times new roman"; // listed in another case
    m_dialog->hide();
    m_dialog->show();
    // The lookup ignores case, and the value read back has the spelling of the list, not that of
    // the record.
    QCOMPARE(m_dialog->values().fontName, QString("Times New Roman"));
}

// Planning sets an upper bound on the ticket box, and this bound outlives a cancelled dialog. The
// test plans, cancels, and then opens a record whose count lies above the bound.
void TestToolDialog::openingAboveAPlannedBound()
{
    m_host->fakeLines = {{vop("a.vop"), 12}, {vop("b.vop"), 9}, {vop("c.vop"), 20}};
    m_dialog->show();
    typeInto(child<BoundedSpinBox>("seCountVop"), "3");
    child<QPushButton>("btOptim")->click();
    // The files hold 12, 9 and 20 lines, so the shortest one limits the tickets to 9.
    QCOMPARE(child<BoundedSpinBox>("seCountBil")->value(), 9);
    child<QPushButton>("btCancel")->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    // Planning changed the controls and not the record, so after Cancel the old count of 1 is
    // still there.
    QCOMPARE(m_host->rec.TicketCount, 1);

    // The bound stays with the dialog: a later project is brought into it.
    m_host->rec.TicketCount = 15;
    m_dialog->show();
    // The stored 15 is cut to the remaining bound of 9. As 9 differs from 15, "Применить" is on.
    QCOMPARE(child<BoundedSpinBox>("seCountBil")->value(), 9);
    QVERIFY(okEnabled());

    // Opening decides "Применить" by the values alone, even with nothing
    // selected in the list; the count buttons still need a selection.
    m_dialog->hide();
    m_host->selected = -1;
    m_dialog->show();
    QVERIFY(okEnabled());
    QVERIFY(!child<QPushButton>("btOptim")->isEnabled());
    // The next change goes through the usual rule again.
    child<QCheckBox>("Hide")->click();
    QVERIFY(!okEnabled());
}

void TestToolDialog::styleBoxesAndApply()
{
    m_dialog->show();
    child<QCheckBox>("CheckBold")->click();
    child<QCheckBox>("CheckItalic")->click();
    QCOMPARE(StyleString::compose(m_dialog->values().style), QString("BoldItalic"));
    // Checking "None" clears the other style boxes; the second click further down unchecks "None"
    // itself, which leaves no style at all.
    child<QCheckBox>("CheckNone")->click();
    QVERIFY(!child<QCheckBox>("CheckBold")->isChecked());
    QVERIFY(!child<QCheckBox>("CheckItalic")->isChecked());
    child<QCheckBox>("CheckNone")->click();
    QVERIFY(!okEnabled()); // back to the empty style of the record
    child<QCheckBox>("CheckBold")->click();
    child<QCheckBox>("CheckItalic")->click();
    // Six characters more than the record keeps: applying cuts the 70 letters to the first 64.
    child<QComboBox>("cbCaptName")->setEditText(QString(70, QChar(u'Ж')));
    child<QPushButton>("btOk")->click();

    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_host->applied, 1);
    QCOMPARE(m_host->rec.FontStyle, QString("BoldItalic"));
    QCOMPARE(m_host->rec.TicketCaption, QString(64, QChar(u'Ж')));
    QVERIFY(m_host->scripted.questions.isEmpty()); // the template was not edited

    // The record written decodes back into the same boxes.
    m_dialog->show();
    QVERIFY(child<QCheckBox>("CheckBold")->isChecked());
    QVERIFY(child<QCheckBox>("CheckItalic")->isChecked());
    QVERIFY(!child<QCheckBox>("CheckNone")->isChecked());
}

// Plans with four files, first across all of them and then for the selected one. Each press of a
// button sets the upper bounds of both boxes as well as their values, so the order of the steps
// matters.
void TestToolDialog::countButtons()
{
    const QString d = vop("d.vop");
    m_host->rec.Files[3] = d;
    m_host->rec.FileCount = 4;
    m_host->listCount = 4;
    m_host->fakeLines = {{vop("a.vop"), 25}, {vop("b.vop"), 18}, {vop("c.vop"), 40}, {d, 30}};
    m_dialog->show();
    BoundedSpinBox* questions = child<BoundedSpinBox>("seCountVop");
    BoundedSpinBox* tickets = child<BoundedSpinBox>("seCountBil");

    typeInto(questions, "3");
    child<QPushButton>("btOptim")->click();
    // One question from each file is the limit, so four files give an upper bound of 4, while the
    // typed 3 is kept.
    QCOMPARE(questions->model().upper(), 4);
    QCOMPARE(questions->value(), 3);
    // 18 is the smallest of 25, 18, 40 and 30.
    QCOMPARE(tickets->model().upper(), 18);
    QCOMPARE(tickets->value(), 18);
    QVERIFY(okEnabled());

    child<QPushButton>("btMax")->click();
    // btMax raises the questions to their bound of 4; the shortest file still limits the tickets
    // to 18.
    QCOMPARE(questions->value(), 4);
    QCOMPARE(tickets->value(), 18);

    // Planning back to the record's own counts leaves "Применить" off.
    m_host->rec.TicketCount = 18;
    m_host->rec.QuestionCount = 4;
    // The boxes already hold 4 and 18. Pressing the button makes the dialog compare them with the
    // changed record.
    child<QPushButton>("btOptim")->click();
    QVERIFY(!okEnabled());

    // Case B reads the selected file.
    child<QCheckBox>("One")->click();
    m_host->selected = 2;
    typeInto(questions, "7");
    child<QPushButton>("btOptim")->click();
    QCOMPARE(questions->model().upper(), 40);
    // The selected file has 40 questions, and tickets of 7 come out of it 5 times: 40 / 7 gives 5
    // with 5 questions left over.
    QCOMPARE(tickets->value(), 5);
    QVERIFY(!child<QPushButton>("btMax")->isEnabled());
}

// A failed reading must end in one message that names the file, with the ticket count left at its
// 1.
void TestToolDialog::countButtonsReportAFileThatCannotBeOpened()
{
    m_host->rec.Files[1] = m_host->base + "Vops/missing.vop";
    m_dialog->show();
    typeInto(child<BoundedSpinBox>("seCountVop"), "3");
    child<QPushButton>("btOptim")->click();
    QCOMPARE(m_host->scripted.messages.size(), 1);
    QVERIFY(m_host->scripted.messages[0].contains("missing.vop"));
    // An override cursor applies to the whole application, so one left behind after the error
    // would stay over every window.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(child<BoundedSpinBox>("seCountVop")->model().upper(), 3);
    QCOMPARE(child<BoundedSpinBox>("seCountBil")->value(), 1);
}

// No counts are faked here, so the host's real line counting runs on the copied files. "sbDefault"
// fills the controls with the default record and plans the counts from the files, but leaves the
// project's record alone.
void TestToolDialog::defaultsFromTheFiles()
{
    // Real files of 12, 9 and 20 questions.
    m_host->rec.TicketCaption = "ТЕСТ";
    m_host->rec.FIndent = 40;
    m_host->rec.FontSize = 20;
    m_dialog->show();
    // The record differs from the defaults, but the controls show the record, and that is what the
    // button compares.
    QVERIFY(!okEnabled());
    child<QPushButton>("sbDefault")->click();
    QVERIFY(m_host->scripted.messages.isEmpty());
    ProjectRec expected = defaultProjectRec(m_host->base);
    // The shortest file gives 9 tickets, and three files give 3 questions.
    expected.TicketCount = 9;
    expected.QuestionCount = 3;
    ToolValues shown = m_dialog->values();
    ProjectRec applied = m_host->rec;
    // The shown values are written into a copy of the record, so two whole records can be compared
    // and a field that missed its default shows up.
    ToolLogic::applyTo(shown, applied);
    // The file list is not a setting of this dialog, so it is taken out of the comparison.
    applied.Files = expected.Files;
    applied.FileCount = expected.FileCount;
    QCOMPARE(applied, expected);
    QVERIFY(okEnabled());
    QVERIFY(!child<QTextEdit>("RxShabl")->document()->isModified());
    QCOMPARE(m_host->rec.TicketCaption, QString("ТЕСТ")); // nothing applied yet

    // A file that cannot be opened: reported, the controls keep their values.
    m_host->rec.Files[2] = m_host->base + "Vops/gone.vop";
    // An indent unlike the default shows whether the failed press overwrote the controls.
    child<BoundedSpinBox>("FIndent")->setValue(25);
    child<QPushButton>("sbDefault")->click();
    // The first press gave no message, so this one belongs to the missing file.
    QCOMPARE(m_host->scripted.messages.size(), 1);
    QCOMPARE(child<BoundedSpinBox>("FIndent")->value(), 25);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestToolDialog::fontDefaults()
{
    m_host->rec.FontName = "DejaVu Sans";
    m_host->rec.FontSize = 14;
    m_host->rec.UseColor = true;
    m_host->rec.FontColor = 0x000000FF;
    m_host->rec.FontStyle = "None";
    m_dialog->show();
    QVERIFY(!child<ColorPicker>("ColorBox")->isHidden());
    child<QPushButton>("DefaultSet")->click();
    const ToolValues v = m_dialog->values();
    QCOMPARE(v.fontName, QString("Times New Roman"));
    QCOMPARE(v.fontSize, 10);
    QVERIFY(!v.useColor);
    // Resetting the font switches the colour off and hides its picker, but the chosen colour
    // itself is kept.
    QCOMPARE(v.fontColor, 0x000000FFu);
    QCOMPARE(StyleString::compose(v.style), QString());
    QVERIFY(child<ColorPicker>("ColorBox")->isHidden());
    QVERIFY(okEnabled());
    QCOMPARE(m_host->rec.FontName, QString("DejaVu Sans"));
}

// The two template lists stand for one choice: a name chosen in either must show in the other,
// load the preview and set the template path.
void TestToolDialog::choosingTemplates()
{
    m_dialog->show();
    QTextEdit* preview = child<QTextEdit>("RxShabl");
    chooseTemplate("ShablName1", "Exam");
    QCOMPARE(m_dialog->templatePath(), templates() + "Exam.hbl");
    QCOMPARE(child<QComboBox>("ShablName2")->currentText(), QString("Exam"));
    QVERIFY(preview->toPlainText().contains("БИЛЕТ N"));
    QVERIFY(!preview->document()->isModified());
    QVERIFY(okEnabled());
    // The live formatting ran: the Exam template's signature is right-aligned
    // after choosing "Справа".
    clickRadio("RSign", 2);
    // Block numbers start at 0, so this is the ninth paragraph.
    QTextBlock signature = preview->document()->findBlockByNumber(8);
    QCOMPARE(signature.text(), QString("Преподаватель ________"));
    // The alignment value can carry vertical flags as well, so just its horizontal part is
    // compared.
    QCOMPARE(signature.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Puts the signature back, as it would otherwise differ from the record and keep "Применить"
    // on in the check below.
    clickRadio("RSign", 1);

    chooseTemplate("ShablName2", "DEMO");
    QCOMPARE(child<QComboBox>("ShablName1")->currentText(), QString("DEMO"));
    QVERIFY(!okEnabled()); // the project's own template again

    // A typed name without a file: reported, nothing changes.
    const QString before = preview->toPlainText();
    chooseTemplate("ShablName1", "Nope");
    QCOMPARE(m_host->scripted.messages.size(), 1);
    QVERIFY(m_host->scripted.messages[0].contains("Nope.hbl"));
    QCOMPARE(m_dialog->templatePath(), templates() + "DEMO.hbl");
    QCOMPARE(child<QComboBox>("ShablName2")->currentText(), QString("DEMO"));
    QCOMPARE(preview->toPlainText(), before);
}

void TestToolDialog::saveAsAsksAgainForAnExistingName()
{
    m_dialog->show();
    QTextEdit* preview = child<QTextEdit>("RxShabl");
    // A new cursor stands at the start of the document, so the inserted word becomes its first
    // text.
    QTextCursor c(preview->document());
    c.insertText("Физика ");
    // The answers are used up in order: "DEMO" exists and is turned down, "Physics" is free.
    m_host->scripted.inputs = {QString("DEMO"), QString("Physics")};
    child<QToolButton>("sbSaveAsShabl")->click();

    QVERIFY(m_host->scripted.inputs.empty()); // asked twice
    QVERIFY(m_host->scripted.messages.isEmpty());
    const QString physics = templates() + "Physics.hbl";
    QVERIFY(QFileInfo::exists(physics));
    QCOMPARE(m_dialog->templatePath(), physics);
    QCOMPARE(child<QComboBox>("ShablName1")->currentText(), QString("Physics"));
    QCOMPARE(child<QComboBox>("ShablName2")->currentText(), QString("Physics"));
    QVERIFY(child<QComboBox>("ShablName1")->findText("Physics") >= 0);
    QVERIFY(child<QComboBox>("ShablName2")->findText("Physics") >= 0);
    QVERIFY(!preview->document()->isModified());
    QVERIFY(okEnabled());
    QTextDocument saved;
    DocumentFile::load(saved, physics);
    QVERIFY(saved.toPlainText().startsWith("Физика "));
    // The name that was turned down must not have been written on the way, so its file still
    // matches the fixture byte for byte.
    QCOMPARE(fileBytes(templates() + "DEMO.hbl"),
             fileBytes(QStringLiteral(VARNOQ_TEST_DATA) + "/settings/Shablons/DEMO.hbl"));

    // Cancelled: nothing written, the edits no longer count as unsaved.
    c.insertText("ещё ");
    // An empty optional plays the user who cancels the prompt.
    m_host->scripted.inputs = {std::nullopt};
    child<QToolButton>("sbSaveAsShabl")->click();
    QVERIFY(!preview->document()->isModified());
    QCOMPARE(m_dialog->templatePath(), physics);
}

void TestToolDialog::saveWithoutAFileIsSaveAs()
{
    // No such file exists. The dialog still keeps the path as its template, and it is saving that
    // turns into asking for a new name.
    m_host->rec.TemplateFile = templates() + "Lost.hbl";
    m_dialog->show();
    QCOMPARE(m_dialog->templatePath(), templates() + "Lost.hbl");
    m_host->scripted.inputs = {QString("Found")};
    child<QToolButton>("sbSaveShabl")->click();
    QVERIFY(QFileInfo::exists(templates() + "Found.hbl"));
    QCOMPARE(m_dialog->templatePath(), templates() + "Found.hbl");

    // With a file there, saving writes over it without asking.
    QTextCursor(child<QTextEdit>("RxShabl")->document()).insertText("X");
    child<QToolButton>("sbSaveShabl")->click();
    QTextDocument saved;
    DocumentFile::load(saved, templates() + "Found.hbl");
    QVERIFY(saved.toPlainText().startsWith("X"));
}

// A project made on Windows: its template and files are found in this base
// folder, the record keeps the paths as stored.
void TestToolDialog::windowsPathsOfTheProject()
{
    const QString win = "C:\\Program Files\\Varnoq\\";
    // The name also differs in case from Exam.hbl on disk; the list shows the spelling of the file
    // found.
    m_host->rec.TemplateFile = win + "Shablons\\EXAM.HBL";
    // The keys are local paths although the record names a.vop by its Windows path, so the 7 is
    // found just when the dialog has translated the path before asking the host.
    m_host->fakeLines = {{vop("a.vop"), 7}, {vop("b.vop"), 18}, {vop("c.vop"), 40}};
    m_host->rec.Files[0] = win + "Vops\\a.vop";
    m_dialog->show();
    QTextEdit* preview = child<QTextEdit>("RxShabl");
    QVERIFY(preview->toPlainText().contains("БИЛЕТ N"));
    QCOMPARE(child<QComboBox>("ShablName1")->currentText(), QString("Exam"));
    // Finding the local file must not count as a change of the template.
    QVERIFY(!okEnabled());

    // Saving the edited preview writes the file it came from.
    QTextCursor(preview->document()).insertText("X");
    child<QToolButton>("sbSaveShabl")->click();
    QCOMPARE(m_host->scripted.messages, QStringList());
    QTextDocument saved;
    DocumentFile::load(saved, templates() + "Exam.hbl");
    QVERIFY(saved.toPlainText().startsWith("X"));
    QCOMPARE(m_dialog->templatePath(), win + "Shablons\\EXAM.HBL");

    // Count planning reads the file the stored path names.
    typeInto(child<BoundedSpinBox>("seCountVop"), "3");
    child<QPushButton>("btOptim")->click();
    // 7 is the smallest of 7, 18 and 40, and it belongs to the file with the Windows path.
    QCOMPARE(child<BoundedSpinBox>("seCountBil")->model().upper(), 7);
    QCOMPARE(m_host->rec.Files[0], win + "Vops\\a.vop");
}

void TestToolDialog::saveAsIntoAFolderThatCannotBeWritten()
{
    m_dialog->show();
    QTextEdit* preview = child<QTextEdit>("RxShabl");
    QTextCursor(preview->document()).insertText("правка ");
    // The folder does not exist, so the name is accepted but writing the file fails.
    m_host->scripted.inputs = {QString("no-such-folder/Physics")};
    child<QToolButton>("sbSaveAsShabl")->click();
    QCOMPARE(m_host->scripted.messages.size(), 1);
    QVERIFY(m_host->scripted.messages[0].contains("Physics.hbl"));
    QCOMPARE(m_dialog->templatePath(), templates() + "DEMO.hbl");
    QVERIFY(preview->document()->isModified()); // the edits are kept as unsaved
    QVERIFY(preview->toPlainText().startsWith("правка "));
    QCOMPARE(child<QComboBox>("ShablName1")->currentText(), QString("no-such-folder/Physics"));

    // Apply then asks; a save that fails keeps the dialog open with the edits.
    child<QCheckBox>("Shabl")->click();
    m_host->scripted.answers = {Prompts::Answer::Yes};
    m_host->scripted.inputs = {QString("no-such-folder/Again")};
    QFile::remove(templates() + "DEMO.hbl"); // so Save turns into Save as
    child<QPushButton>("btOk")->click();
    // The scripted prompts collect messages over the whole test: one from the first failed save
    // and one from this one.
    QCOMPARE(m_host->scripted.messages.size(), 2);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_host->applied, 0);
    QVERIFY(!m_host->rec.UseTemplate);
    QVERIFY(preview->document()->isModified());
}

// Takes one dialog through the three answers in turn. The record, the file and the count of
// applied calls carry over, so each part starts from what the one before it left.
void TestToolDialog::saveQuestionOnApply()
{
    const QString demo = templates() + "DEMO.hbl";
    const QByteArray original = fileBytes(demo);
    m_dialog->show();
    QTextEdit* preview = child<QTextEdit>("RxShabl");

    // "Нет": the file stays as it was, the settings are applied.
    child<BoundedSpinBox>("FIndent")->stepBy(1);
    QVERIFY(preview->document()->isModified());
    m_host->scripted.answers = {Prompts::Answer::No};
    child<QPushButton>("btOk")->click();
    QCOMPARE(m_host->scripted.questions, QStringList("Сохранить изменения в файле " + demo + "?"));
    QCOMPARE(fileBytes(demo), original);
    QCOMPARE(m_host->rec.FIndent, 10);
    QCOMPARE(m_host->applied, 1);

    // "Отмена": nothing is applied, the dialog closes all the same.
    m_dialog->show();
    child<BoundedSpinBox>("SAfter")->stepBy(2);
    m_host->scripted.answers = {Prompts::Answer::Cancel};
    child<QPushButton>("btOk")->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_host->rec.SAfter, 1);
    // Still 1 from the first part: the dialog closed with Accepted, but the host was not called
    // again.
    QCOMPARE(m_host->applied, 1);
    QVERIFY(!preview->document()->isModified());

    // "Да": the template is written, then the settings.
    m_dialog->show();
    child<BoundedSpinBox>("LSpacing")->stepBy(1);
    m_host->scripted.answers = {Prompts::Answer::Yes};
    child<QPushButton>("btOk")->click();
    QCOMPARE(m_host->rec.LSpacing, 3);
    QVERIFY(fileBytes(demo) != original);
    QTextDocument saved;
    DocumentFile::load(saved, demo);
    QVERIFY(saved.toPlainText().contains("N 1"));
}

void TestToolDialog::hintsFollowThePointer()
{
    m_dialog->show();
    QLabel* hint = child<QLabel>("StHint");
    // Sends the enter event directly, so no real pointer is needed. The three points are the
    // local, scene and global positions.
    const auto enter = [](QWidget* w) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &e);
    };
    enter(child<QCheckBox>("Dubl"));
    QCOMPARE(hint->text(), SettingsTexts::dublHint);
    enter(child<QPushButton>("sbDefault"));
    // Split into lines so that the line breaks of the hint are checked along with its words.
    QCOMPARE(hint->text().split('\n'),
             QStringList({"Нажмите для установки настроек проекта по умолчанию!", "Внимание!",
                          "Изменение настроек произойдет только после нажатия кнопки применить."}));
    // A control without a hint leaves the box as it was.
    enter(child<BoundedSpinBox>("FIndent"));
    QCOMPARE(hint->text(), SettingsTexts::sbDefaultHint);
    enter(child<QToolButton>("sbFont"));
    QCOMPARE(hint->text(), SettingsTexts::fontCommandHint);
    enter(child<QTextEdit>("RxShabl"));
    QCOMPARE(hint->text(), SettingsTexts::rxShablHint);
    enter(m_dialog.get());
    QCOMPARE(hint->text(), SettingsTexts::dialogHint);
    // The main window routes its own hints here while the dialog shows.
    m_dialog->showHint("Параметры проекта");
    QCOMPARE(hint->text(), QString("Параметры проекта"));
    // An empty hint is ignored in the same way as a control without one: the last text stays.
    m_dialog->showHint(QString());
    QCOMPARE(hint->text(), QString("Параметры проекта"));
}

void TestToolDialog::styleCommandsActOnThePreview()
{
    m_dialog->show();
    QTextEdit* preview = child<QTextEdit>("RxShabl");
    preview->clear();
    // Drops the format left over from the template, so that the new text starts without a weight
    // or slant of its own.
    preview->setCurrentCharFormat(QTextCharFormat());
    preview->setPlainText("первое второе третье");
    // charFormat() describes the character before the cursor, so the cursor goes one place past
    // the character asked about.
    const auto boldAt = [&](int pos) {
        QTextCursor c(preview->document());
        c.setPosition(pos + 1);
        return c.charFormat().fontWeight() > QFont::Normal;
    };
    // Nothing selected: the word at the caret.
    QTextCursor caret(preview->document());
    // Position 9 lies inside the second word, which takes up characters 7 to 12. The checks look
    // at both its ends and at the words on either side.
    caret.setPosition(9);
    preview->setTextCursor(caret);
    m_dialog->toggleCharStyle(ToolDialog::CharStyle::Bold);
    QVERIFY(!boldAt(0));
    QVERIFY(boldAt(7) && boldAt(12));
    QVERIFY(!boldAt(14));
    m_dialog->toggleCharStyle(ToolDialog::CharStyle::Bold);
    QVERIFY(!boldAt(9));
    // A selection: exactly the selection.
    QTextCursor sel(preview->document());
    sel.setPosition(2);
    // Selects characters 2 and 3. The probe at position 3 reads character 2, and at position 5 it
    // reads character 4, the first one outside.
    sel.setPosition(4, QTextCursor::KeepAnchor);
    preview->setTextCursor(sel);
    m_dialog->toggleCharStyle(ToolDialog::CharStyle::Italic);
    QTextCursor probe(preview->document());
    probe.setPosition(3);
    QVERIFY(probe.charFormat().fontItalic());
    probe.setPosition(5);
    QVERIFY(!probe.charFormat().fontItalic());
}

namespace {
// Collects what the compile reports, so that a failed run can show its messages in the test
// output.
class SilentObserver : public CompileObserver
{
public:
    QStringList messages;
    void message(const QString& text) override { messages << text; }
};
} // namespace

// Runs the whole way: controls are set, Apply writes the record, and a real compile uses that
// record. The checks on the text show that each setting arrived and not just that it was stored.
void TestToolDialog::appliedSettingsReachTheNextCompile()
{
    m_dialog->show();
    child<QComboBox>("cbCaptName")->setCurrentIndex(5); // "ВАРИАНТ"
    child<QCheckBox>("Shabl")->click();
    chooseTemplate("ShablName1", "Exam");
    typeInto(child<BoundedSpinBox>("seCountBil"), "2");
    typeInto(child<BoundedSpinBox>("seCountVop"), "3");
    clickRadio("CountBilPageBox", 0); // no page markers
    child<QPushButton>("btOk")->click();
    // Choosing another template loads it unmodified, so Apply has nothing to ask about.
    QVERIFY(m_host->scripted.questions.isEmpty());

    OptionsRec options = defaultOptionsRec(defaultPreviewRec());
    QTextDocument tickets;
    CompileRandom random(7);
    SilentObserver observer;
    const CompileRequest request{m_host->rec, options, m_host->listCount, m_host->selected,
                                 m_host->base};
    const CompileResult result = runExecute(request, tickets, random, observer);
    QVERIFY2(result.completed, qPrintable(observer.messages.join('\n')));
    const QString text = tickets.toPlainText();
    // Two tickets were asked for, so the caption, the header and the signature are each expected
    // twice.
    QCOMPARE(text.count("ВАРИАНТ N "), 2);
    QVERIFY(text.contains("ВАРИАНТ N 2"));
    QVERIFY(!text.contains("ЭКЗАМЕНАЦИОННЫЙ"));
    QCOMPARE(text.count("Экзамен по физике"), 2); // the chosen template's header
    QCOMPARE(text.count("Преподаватель"), 2);
    // 2 tickets of 3 questions each make 6 placements.
    QCOMPARE(result.placements.size(), 6);
    QVERIFY(!text.contains("Документ составлен")); // "Откл": no page marker
}

// A project from a shared folder may name any file as its template: the
// dialog shows the file in full, and says when it lies outside the base
// folder and the project's folder.
void TestToolDialog::templatePathIsShown()
{
    const QString inside = templates() + "DEMO.hbl";
    m_dialog->show();
    auto* label = child<QLabel>("TemplatePath");
    // With plain text the label shows a path as it is; read as rich text, the tags in the file
    // name used below would vanish from it.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), SettingsTexts::templateFileShown.arg(inside));

    // A second temporary folder, so its files lie outside the base folder made by init().
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("<b>private<i>.hbl");
    QFile file(outside);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Шапка\nБилет N\n");
    file.close();
    m_dialog->hide();
    m_host->rec.TemplateFile = outside;
    m_dialog->show();
    QCOMPARE(label->text(), SettingsTexts::templateFileOutside.arg(outside));

    m_dialog->hide();
    m_host->rec.TemplateFile = elsewhere.filePath("none.hbl");
    m_dialog->show();
    // This path is outside as well, but the text about the missing file takes precedence.
    QCOMPARE(label->text(), SettingsTexts::templateFileMissing.arg(elsewhere.filePath("none.hbl")));
}

// Creates the application object and runs the private slots as tests. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestToolDialog)
#include "TestToolDialog.moc"
