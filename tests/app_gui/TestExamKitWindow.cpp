#include "app/BannerWidget.h"
#include "app/ExamKitCommands.h"
#include "app/MainWindow.h"
#include "app/PromptsQt.h"
#include "compiler/CompilerTexts.h"
#include "richtext/DocumentFile.h"
#include "richtext/DocumentInfo.h"
#include "support/DocumentProbes.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The examiner's kit from the "Проект" menu: a compile from a typed seed,
// the key and the answers copy of the set in the editor, one ticket drawn
// again.
class TestExamKitWindow : public QObject
{
    Q_OBJECT

private slots:
    void kitFromTheProjectMenu()
    {
        QTemporaryDir tmp;
        const QString base = tmp.path() + "/";
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons"})
            QDir().mkpath(base + sub);
        QVERIFY(QFile::copy(VARNOQ_TEST_DATA "/../../resources/base/Shablons/DEMO.hbl",
                            base + "Shablons/DEMO.hbl"));
        ScriptedPrompts prompts;
        MainWindow window(base, &prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Workbench& wb = window.workbench();
        for (int f = 1; f <= 3; ++f) {
            QFile file(base + QString("Vops/q%1.vop").arg(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 1; i <= 6; ++i)
                file.write(QString("%1. Тема %2 вопрос %1 а) да б) нет\n").arg(i).arg(f).toUtf8());
            prompts.fileNames.push_back(file.fileName());
        }
        const QString project = base + "Projects/Экзамен.zpj";
        prompts.fileNames.push_back(project);
        for (int i = 0; i < 3; ++i)
            window.command("AddVop")->trigger();
        wb.project().TicketCount = 4;
        wb.project().QuestionCount = 3;
        wb.project().NoDuplicates = true;
        wb.options().HideAnswer = true;
        window.command("SaveAsProject")->trigger();
        wb.setToolsAndRun(true, true);
        window.banner()->setDuration(10);

        // Only whole numbers are seeds: a wrong one is said and asked again.
        prompts.inputs = {QString("пять"), std::nullopt};
        window.command("RunSeed")->trigger();
        QCOMPARE(prompts.messages,
                 QStringList("«пять» — не начальное число. Введите целое число от 0 до 4294967295 "
                             "без пробелов и знаков."));
        QCOMPARE(prompts.inputValues, (QStringList{QString(), "пять"}));
        QVERIFY(!wb.currentFile().contains("Tickets")); // cancelled: nothing compiled

        prompts.inputs = {QString(" 5 ")};
        window.command("RunSeed")->trigger();
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(window.seedStatusText(), QString("Начальное число 5"));
        const QStringList tickets = paragraphs(*window.editor()->document());
        QCOMPARE(tickets.filter(" вопрос ").size(), 12);
        // The set names its project, as varnoqc's does.
        const QString comment = DocumentInfo::comment(*window.editor()->document());
        QVERIFY2(comment.endsWith("; проект: " + project), qPrintable(comment));
        // The seed box opens with the seed of the set in the editor.
        prompts.inputs = {std::nullopt};
        window.command("RunSeed")->trigger();
        QCOMPARE(prompts.inputValues.last(), QString("5"));

        // varnoqc makes the same tickets from the same seed.
        QProcess cli;
        cli.start(VARNOQ_BIN_DIR "/varnoqc",
                  {"compile", project, "--base", base, "--seed", "5", "--answers", "cut",
                   "--algorithm", QString::number(wb.options().algorithmNumber()), "--out",
                   base + "cli.rtf"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QTextDocument fromCli;
        DocumentFile::load(fromCli, base + "cli.rtf");
        QCOMPARE(paragraphs(fromCli), tickets);

        // The key and the answers, through the save dialog: proposed beside
        // the tickets file and named after it; the status bar says what was written.
        const QString named = base + "Tickets/" + wb.project().TicketCaption;
        prompts.fileNames = {base + "Tickets/ключ", base + "Tickets/ответы"};
        window.command("SaveKey")->trigger();
        QCOMPARE(window.seedStatusText(), QString("Ключ сохранён в файл «ключ.csv»"));
        window.command("SaveAnswers")->trigger();
        QCOMPARE(window.seedStatusText(),
                 QString("Билеты с ответами сохранены в файл «ответы.rtf»"));
        QCOMPARE(prompts.saveProposals.mid(prompts.saveProposals.size() - 2),
                 (QStringList{named + " — ключ.csv", named + " — с ответами.rtf"}));
        QCOMPARE(prompts.messages.size(), 1);
        QFile key(base + "Tickets/ключ.csv");
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray csv = key.readAll();
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(csv.count("\r\n"), 13);
        QTextDocument answers;
        DocumentFile::load(answers, base + "Tickets/ответы.rtf");
        const QStringList answerLines = paragraphs(answers);
        QCOMPARE(answerLines.size(), tickets.size());
        for (int i = 0; i < tickets.size(); ++i) {
            if (tickets[i].contains(" вопрос "))
                QCOMPARE(answerLines[i], tickets[i] + "а) да б) нет");
        }

        // One ticket drawn again; a number out of range is said and asked again.
        // The key and the answers saved from the set no longer match it: the
        // user is told and writes them again.
        prompts.inputs = {QString("9"), QString("2")};
        prompts.answers = {Prompts::Answer::Yes};
        window.command("ReplaceTicket")->trigger();
        QCOMPARE(prompts.messages.value(1), CompilerTexts::badTicketNumber.arg(4));
        QCOMPARE(prompts.inputValues.mid(prompts.inputValues.size() - 2),
                 (QStringList{QString(), "9"}));
        QCOMPARE(prompts.messages.size(), 2);
        QVERIFY(prompts.answers.empty());
        QVERIFY2(prompts.questions.last().contains("«ключ.csv», «ответы.rtf»"),
                 qPrintable(prompts.questions.last()));
        QVERIFY(window.seedStatusText().startsWith("Билет 2 заменён, начальное число "));
        QVERIFY(window.seedStatusText().endsWith("; ключ и ответы записаны заново"));
        key.close();
        QVERIFY(key.open(QIODevice::ReadOnly));
        QVERIFY(key.readAll() != csv);
        const QStringList after = paragraphs(*window.editor()->document());
        QCOMPARE(after.size(), tickets.size());
        int changed = 0;
        for (int i = 0; i < after.size(); ++i)
            changed += after[i] != tickets[i];
        QCOMPARE(changed, 3);
        QVERIFY(window.editor()->document()->isModified());

        // Under another project, changed, the refusal names the set's project.
        prompts.fileNames = {base + "Projects/Другой.zpj"};
        window.command("SaveAsProject")->trigger();
        wb.project().TicketCount = 3;
        window.command("ReplaceTicket")->trigger();
        QCOMPARE(prompts.messages.value(2), CompilerTexts::recordOtherProject.arg(project));

        // A closed document takes its record along: nothing to make a key of.
        prompts.answers = {Prompts::Answer::No};
        window.command("FileClear")->trigger();
        window.command("SaveKey")->trigger();
        QCOMPARE(prompts.messages.value(3), CompilerTexts::noRecord);
    }

    // A project whose template lies outside the base folder and the
    // project's folder: the compile asks first; "Нет" compiles nothing, "Да"
    // uses the file, and the key, laid out again, uses it too.
    void templateOutsideIsAskedFor()
    {
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        const QString base = tmp.path() + "/";
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons"})
            QDir().mkpath(base + sub);
        const QString secret = elsewhere.filePath("private.hbl");
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Личное 1234\nБилет N\n\nПодпись");
        file.close();
        QFile questions(base + "Vops/q.vop");
        QVERIFY(questions.open(QIODevice::WriteOnly));
        questions.write("1. Первый\n2. Второй\n");
        questions.close();
        ScriptedPrompts prompts;
        MainWindow window(base, &prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Workbench& wb = window.workbench();
        prompts.fileNames = {base + "Vops/q.vop", base + "Projects/p.zpj"};
        window.command("AddVop")->trigger();
        wb.project().UseTemplate = true;
        wb.project().TemplateFile = secret;
        wb.project().TicketCount = 2;
        wb.project().QuestionCount = 1;
        window.command("SaveAsProject")->trigger();
        wb.setToolsAndRun(true, true);
        window.banner()->setDuration(10);

        prompts.answers = {Prompts::Answer::No};
        window.command("Run")->trigger();
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY(prompts.questions.last().contains(secret));
        QVERIFY(!paragraphs(*window.editor()->document()).join('\n').contains("1234"));
        QVERIFY(prompts.messages.isEmpty());

        prompts.answers = {Prompts::Answer::Yes};
        window.command("Run")->trigger();
        QCOMPARE(prompts.questions.size(), 2);
        QVERIFY(paragraphs(*window.editor()->document()).join('\n').contains("Личное 1234"));
        prompts.fileNames = {base + "Tickets/ключ"};
        window.command("SaveKey")->trigger();
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
        QVERIFY(QFileInfo::exists(base + "Tickets/ключ.csv"));
    }

    // Messages quote names from outside (a lock file's owner, a part of a
    // package): markup in them is shown as text, never as a headline or a link.
    void messageBoxesShowMarkupAsText()
    {
        PromptsQt prompts(nullptr);
        const QString hostile = "Файл открыт <h1 style=\"color:red\">Файл повреждён!</h1>"
                                "<a href=\"http://example.invalid\">скачать</a>";
        for (const bool question : {false, true}) {
            Qt::TextFormat format = Qt::RichText;
            QString shown;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                format = box->textFormat();
                shown = box->text();
                box->button(question ? QMessageBox::No : QMessageBox::Ok)->click();
            });
            if (question)
                QCOMPARE(prompts.question(hostile), Prompts::Answer::No);
            else
                prompts.message(hostile);
            QCOMPARE(format, Qt::PlainText);
            QCOMPARE(shown, hostile);
        }
    }

    // The real box: a wrong entry keeps it open, with the message under the
    // text typed, until a right one or Cancel.
    void inputBoxKeepsAWrongEntry()
    {
        PromptsQt prompts(nullptr);
        QString shownWhileOpen;
        bool openAfterWrong = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* field = box->findChild<QLineEdit*>();
            auto* buttons = box->findChild<QDialogButtonBox*>();
            QCOMPARE(field->text(), QString("12"));
            field->setText("пять");
            buttons->button(QDialogButtonBox::Ok)->click();
            openAfterWrong = box->isVisible();
            shownWhileOpen = box->findChild<QLabel*>("Refusal")->text();
            QCOMPARE(field->selectedText(), QString("пять"));
            field->setText(" 7 ");
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        const auto check = [](const QString& text) {
            return ExamKitCommands::parseSeed(text) ? QString() : QString("не число: ") + text;
        };
        QCOMPARE(prompts.checkedInput("Составить", "Число:", "12", check), QString(" 7 "));
        QVERIFY(openAfterWrong);
        QCOMPARE(shownWhileOpen, QString("не число: пять"));

        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(prompts.checkedInput("Составить", "Число:", {}, check), std::nullopt);
    }

    // The real save dialog opens in the proposed folder with the proposed
    // name in its field.
    void saveDialogShowsTheProposedName()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/Tickets";
        QDir().mkpath(folder);
        PromptsQt prompts(nullptr);
        QString shownFolder;
        QString shownName;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shownFolder = dialog->directory().absolutePath();
            shownName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            dialog->reject();
        });
        QCOMPARE(prompts.saveFileName("Сохранить ключ", folder + "/Экзамен — ключ.csv",
                                      {"Таблицы CSV (.csv) (*.csv)"}),
                 QString());
        QCOMPARE(shownFolder, folder);
        QCOMPARE(shownName, QString("Экзамен — ключ.csv"));
    }
};

QTEST_MAIN(TestExamKitWindow)
#include "TestExamKitWindow.moc"
