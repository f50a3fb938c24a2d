/*
 * Pins the options record to its 290-byte form and checks the ways into it: encoding, decoding,
 * reading and writing a file, and the commands that change its fields. A file that can't be used
 * must give the defaults, so the reading test compares with the same default record whose bytes
 * are checked first. The install folder test keeps its settings in a temporary folder and works
 * out the base folder from the value found there.
 */
#include "base/AppFolders.h"
#include "base/OptionsRec.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordBytes()
    {
        const QByteArray bytes = encodeOptionsRec(defaultOptionsRec(defaultPreviewRec()));
        QCOMPARE(bytes.size(), 290);
        // The count 13 is given because the bytes hold a zero, at which a plain C string would
        // end. The fifth byte, 8, is the length of "Untitled".
        QCOMPARE(bytes.left(13), QByteArray("\x01\x01\x00\x02\x08Untitled", 13));
        // The project name takes bytes 4 to 259, one for its length and 255 for text. The numbers
        // after it are little-endian: f4010000 is 500, 0a000000 is 10.
        QCOMPARE(bytes.mid(260).toHex(), QByteArray("01000000" "01" "00" "02000000" "f4010000"
                                                    "0a000000" "0a000000" "0a000000" "0a000000"));
    }

    void readOptionsFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fromFile");

        OptionsRec custom;
        custom.HideAnswer = false;
        custom.Algorithm = 1;
        custom.LastProject = QStringLiteral("/home/учитель/Projects/Физика.zpj");
        custom.Preview.Columns = 4;
        custom.Preview.LeftMargin = 25;
        const QByteArray record = encodeOptionsRec(custom);

        QTest::newRow("one record") << "Varnoq.dat" << record << true;
        // The first 290 bytes are the record; what follows them is ignored.
        QTest::newRow("two records") << "Varnoq.dat" << record + QByteArray(290, '\x07') << true;
        QTest::newRow("empty") << "Varnoq.dat" << QByteArray() << false;
        QTest::newRow("289 bytes") << "Varnoq.dat" << record.left(289) << false;
        // A full record under a name whose extension differs only in case is not read.
        QTest::newRow("wrong extension") << "Varnoq.DAT" << record << false;
        QTest::newRow("missing") << QString() << QByteArray() << false;
    }
    void readOptionsFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, fromFile);
        QTemporaryDir dir;
        const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("Varnoq.dat") : name);
        // An empty name stands for no file at all. Leaving the block closes the file, so its bytes
        // are written out before readOptions opens it.
        if (!name.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const OptionsRec rec = readOptions(path);
        if (fromFile) {
            QCOMPARE(rec.LastProject, QStringLiteral("/home/учитель/Projects/Физика.zpj"));
            QCOMPARE(rec.algorithmNumber(), 1);
            QCOMPARE(rec.Preview.Columns, 4);
            QCOMPARE(rec.Preview.LeftMargin, 25);
        } else {
            QVERIFY(rec == defaultOptionsRec(defaultPreviewRec()));
        }
    }

    void writeThenRead()
    {
        QTemporaryDir dir;
        const QString path = AppFolders::optionsFile(dir.path() + QLatin1Char('/'));
        OptionsRec rec;
        rec.StartLoad = true;
        rec.Preview.Orient = false;
        rec.Preview.Scale = 750;
        writeOptions(path, rec);
        QVERIFY(readOptions(path) == rec);
    }

    void randomBytesNeverCrash()
    {
        // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
        QRandomGenerator random(11);
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes(290, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random.bounded(256));
            const OptionsRec rec = decodeOptionsRec(bytes);
            QVERIFY(rec.LastProject.size() <= 255);
            // Whatever the algorithm byte holds, the number taken from it is 1 or 2.
            QVERIFY(rec.algorithmNumber() == 1 || rec.algorithmNumber() == 2);
        }
    }

    void algorithmCommand()
    {
        OptionsRec rec;
        rec.Algorithm = 1;
        // True picks 2 and false picks 1; the text returned names the algorithm now set.
        QCOMPARE(OptionCommands::algorithm(rec, true), QStringLiteral("Алгоритм 2"));
        QCOMPARE(rec.Algorithm, quint8(2));
        QCOMPARE(OptionCommands::algorithm(rec, false), QStringLiteral("Алгоритм 1"));
        QCOMPARE(rec.Algorithm, quint8(1));
        OptionCommands::hideAnswer(rec, false);
        OptionCommands::startLoad(rec, true);
        OptionCommands::shortPath(rec, false);
        QVERIFY(!rec.HideAnswer && rec.StartLoad && !rec.ShortPath);
    }

    void installDirFromSettings_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("installDir");
        QTest::addColumn<QString>("baseDir");
        QTest::newRow("set") << QVariant(QStringLiteral("/opt/Exam")) << "/opt/Exam/" << "/opt/Exam/";
        QTest::newRow("empty") << QVariant(QString()) << "" << "/usr/bin/varnoq/";
        QTest::newRow("missing") << QVariant() << "" << "/usr/bin/varnoq/";
    }
    void installDirFromSettings()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, installDir);
        QFETCH(QString, baseDir);
        QTemporaryDir dir;
        QSettings store(dir.filePath("Varnoq.conf"), QSettings::IniFormat);
        // An invalid value leaves the key unwritten, which is how the missing row differs from the
        // empty one.
        if (value.isValid())
            store.setValue(QStringLiteral("InstallPath"), value);
        QCOMPARE(AppFolders::getInstallDir(store), installDir);
        // With no install folder the program's own folder is the base. Either one ends in a slash,
        // since the file name is joined straight on.
        const QString base = AppFolders::baseDirFrom(installDir, QStringLiteral("/usr/bin/varnoq"));
        QCOMPARE(base, baseDir);
        QCOMPARE(AppFolders::optionsFile(base), baseDir + QStringLiteral("Varnoq.dat"));
    }

    void pageMarkLine()
    {
        const QString underscores(25, QLatin1Char('_'));
        QCOMPARE(AppFolders::pageMarkLine(), underscores + AppFolders::pageMarkText() + underscores);
        QCOMPARE(AppFolders::pageMarkText(),
                 QStringLiteral("Документ составлен и отпечатан с помощью программы Varnoq"));
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "TestOptions.moc"
