// Where the program keeps its files: an installed program's first start
// makes ~/Varnoq from the demo, and the settings dialog points the program at
// another base folder. The settings store is a private one.
#include "app/AppTexts.h"
#include "app/FirstStart.h"
#include "base/AppFolders.h"
#include "base/OptionsRec.h"
#include "project/ProjectRec.h"
#include "settings/BaseFolderChoice.h"
#include "settings/SettingsTexts.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestBaseFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_root; // a fresh folder per test

    void clearInstallDir()
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Korvella", "Varnoq");
        store.clear();
        store.sync();
    }

    // An installed program: usr/bin and the demo under usr/share/varnoq/demo,
    // whose records name their files relative to the base folder, as the
    // package holds them.
    QString installed()
    {
        const QString demo = m_root + "/usr/share/varnoq/demo/";
        QDir().mkpath(m_root + "/usr/bin");
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons", "Help"})
            QDir().mkpath(demo + sub);
        writeFile(demo + "Vops/Алгебра.vop", "1. Вопрос\n");
        writeFile(demo + "Shablons/DEMO.hbl", "Шапка\n");
        ProjectRec rec = defaultProjectRec(QString());
        rec.Files[0] = "Vops\\Алгебра.vop";
        rec.FileCount = 1;
        rec.TemplateFile = "Shablons\\DEMO.hbl";
        writeProject(demo + "Projects/Демо.zpj", rec);
        OptionsRec options;
        options.LastProject = "Projects\\Демо.zpj";
        options.StartLoad = true;
        writeOptions(demo + "Varnoq.dat", options);
        return m_root + "/usr/bin";
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_tmp.filePath("config"));
    }
    void init()
    {
        static int n = 0;
        m_root = m_tmp.filePath(QString::number(++n));
        QDir().mkpath(m_root + "/home");
        clearInstallDir();
    }

    void firstStartMakesPersonalBase()
    {
        const QString bin = installed();
        const QString home = m_root + "/home";
        const FirstStart::Result first = FirstStart::prepare(bin, home);
        const QString base = home + "/Varnoq/";
        QCOMPARE(first.baseDir, base);
        QVERIFY(first.created);
        QCOMPARE(first.message, AppTexts::personalBaseCreated.arg(home + "/Varnoq"));
        QCOMPARE(AppFolders::getInstallDir(), base);
        QCOMPARE(AppFolders::baseDir(), base);
        // The records name the user's copies.
        const ProjectRec rec = readProject(base + "Projects/Демо.zpj");
        QCOMPARE(rec.Files[0], base + "Vops/Алгебра.vop");
        QCOMPARE(rec.TemplateFile, base + "Shablons/DEMO.hbl");
        QCOMPARE(readOptions(base + "Varnoq.dat").LastProject, base + "Projects/Демо.zpj");
        QVERIFY(QFileInfo(base + "Tickets").isDir());

        // Said once: with the folder recorded, a later start does nothing.
        const FirstStart::Result again = FirstStart::prepare(bin, home);
        QVERIFY(again.baseDir.isEmpty() && again.message.isEmpty());
    }

    void existingPersonalBaseIsKept()
    {
        const QString bin = installed();
        const QString home = m_root + "/home";
        writeFile(home + "/Varnoq/Vops/Моё.vop", "моё");
        const FirstStart::Result first = FirstStart::prepare(bin, home);
        QVERIFY(!first.created);
        QCOMPARE(first.message, AppTexts::personalBaseUsed.arg(home + "/Varnoq"));
        QVERIFY(!QFile::exists(home + "/Varnoq/Vops/Алгебра.vop"));
        QCOMPARE(AppFolders::getInstallDir(), home + "/Varnoq/");
    }

    void buildFolderOrConfiguredBaseIsLeftAlone()
    {
        // No demo beside the executable: a build folder, which is its own base.
        QVERIFY(FirstStart::prepare(m_root, m_root + "/home").baseDir.isEmpty());
        // A base folder already configured (a shared one) is kept.
        const QString bin = installed();
        QVERIFY(AppFolders::setInstallDir("/srv/kafedra"));
        QVERIFY(FirstStart::prepare(bin, m_root + "/home").baseDir.isEmpty());
        QVERIFY(!QFile::exists(m_root + "/home/Varnoq"));
        QCOMPARE(AppFolders::getInstallDir(), QString("/srv/kafedra/"));
    }

    // The recorded base folder has gone since (deleted, or the package
    // removed and installed again with the settings kept).
    void lostBaseFolder_data()
    {
        QTest::addColumn<QString>(
            "lost");                     // under the test's root; "home/Varnoq" is the personal one
        QTest::addColumn<bool>("demo");  // an installed program with its demo
        QTest::addColumn<int>("answer"); // to the question; -1 the command line, no question
        QTest::addColumn<QString>("told"); // the message's text
        QTest::addColumn<bool>("made");
        const int yes = int(Prompts::Answer::Yes);
        const int no = int(Prompts::Answer::No);
        QTest::newRow("command line, personal")
            << "home/Varnoq" << true << -1 << AppTexts::baseLostRecreated << true;
        QTest::newRow("window, Да")
            << "home/Varnoq" << true << yes << AppTexts::baseLostRecreated << true;
        QTest::newRow("window, Нет") << "home/Varnoq" << true << no << QString() << false;
        QTest::newRow("window, a lost shared folder, Да")
            << "srv/kafedra" << true << yes << AppTexts::baseLostRecreated << true;
        // The command line never fills the path of a share that may only be unmounted.
        QTest::newRow("command line, a shared folder")
            << "srv/kafedra" << true << -1 << AppTexts::baseLostNoDemo << false;
        QTest::newRow("window, share not there")
            << "mnt/gone/kafedra" << true << yes << AppTexts::baseLostNotRecreated << false;
        QTest::newRow("build folder, no demo")
            << "home/Varnoq" << false << -1 << AppTexts::baseLostNoDemo << false;
    }
    void lostBaseFolder()
    {
        QFETCH(QString, lost);
        QFETCH(bool, demo);
        QFETCH(int, answer);
        QFETCH(QString, told);
        QFETCH(bool, made);
        const QString bin = demo ? installed() : m_root;
        const QString home = m_root + "/home";
        const QString folder = m_root + "/" + lost;
        QDir().mkpath(m_root + "/srv");
        QVERIFY(AppFolders::setInstallDir(folder));

        ScriptedPrompts prompts;
        if (answer >= 0)
            prompts.answers.push_back(Prompts::Answer(answer));
        const FirstStart::Result start =
            FirstStart::prepare(bin, home, answer >= 0 ? &prompts : nullptr);
        QCOMPARE(prompts.questions,
                 answer >= 0 ? QStringList{AppTexts::baseLostQuestion.arg(folder)} : QStringList());
        QCOMPARE(start.message, told.isEmpty() ? QString() : told.arg(folder));
        QCOMPARE(start.created, made);
        QCOMPARE(start.baseDir, made ? folder + "/" : QString());
        QCOMPARE(QFileInfo(folder).isDir(), made);
        // Whatever happened, the settings still name the folder.
        QCOMPARE(AppFolders::getInstallDir(), folder + "/");
        if (made) {
            // A whole base folder again, its records naming its own files.
            const ProjectRec rec = readProject(folder + "/Projects/Демо.zpj");
            QCOMPARE(rec.Files[0], folder + "/Vops/Алгебра.vop");
            QVERIFY(QFileInfo(folder + "/Tickets").isDir());
            // Said once.
            QVERIFY(FirstStart::prepare(bin, home).message.isEmpty());
        }
    }

    void choosingAnotherBaseFolder_data()
    {
        QTest::addColumn<QString>("folder"); // "" cancels the dialog
        QTest::addColumn<bool>("complete");  // has its sub-folders already
        QTest::addColumn<int>("answer");     // to making the missing ones, -1 no question
        QTest::addColumn<bool>("recorded");
        QTest::newRow("dialog cancelled") << "" << false << -1 << false;
        QTest::newRow("a base folder") << "share" << true << -1 << true;
        QTest::newRow("empty folder, Да") << "share" << false << int(Prompts::Answer::Yes) << true;
        QTest::newRow("empty folder, Нет") << "share" << false << int(Prompts::Answer::No) << false;
    }
    void choosingAnotherBaseFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, complete);
        QFETCH(int, answer);
        QFETCH(bool, recorded);
        const QString path = folder.isEmpty() ? QString() : m_root + "/" + folder;
        if (!path.isEmpty())
            QDir().mkpath(path);
        if (complete)
            for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons"})
                QDir(path).mkpath(sub);
        ScriptedPrompts prompts;
        prompts.folders.push_back(path);
        if (answer >= 0)
            prompts.answers.push_back(Prompts::Answer(answer));

        const QString chosen = BaseFolderChoice::choose(prompts, "/old/base/");
        QCOMPARE(chosen, recorded ? path : QString());
        QCOMPARE(prompts.questions.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0)
            QCOMPARE(prompts.questions.first(), SettingsTexts::baseFolderMissing.arg(
                                                    path, "Vops, Projects, Tickets, Shablons"));
        QCOMPARE(AppFolders::getInstallDir(), recorded ? path + "/" : QString());
        if (!path.isEmpty())
            QCOMPARE(BaseFolderChoice::missingFolders(path).isEmpty(), recorded || complete);
        QCOMPARE(prompts.messages, recorded
                                       ? QStringList{SettingsTexts::baseFolderChanged.arg(path)}
                                       : QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBaseFolder)
#include "TestBaseFolder.moc"
