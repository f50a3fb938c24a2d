/*
 * Pins down the byte layout of the 4111-byte project record and how it is kept in a file. Some
 * tests stay in memory: they build a record or raw bytes, pass them through encodeProjectRec and
 * decodeProjectRec, and compare bytes at fixed offsets or decoded fields. The others use real
 * files through writeProject, readProject and DataFile, each in its own temporary folder, so no
 * test depends on another.
 */
#include "base/DataFile.h"
#include "base/Errors.h"
#include "project/ProjectRec.h"
#include "base/Cp1251.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Writes a string as the record holds it: a length byte, then the Cp1251 characters, one byte
// each. Bytes after the text keep what they held. The field's width is not checked, so the text
// must fit: at offset 61 there is room for 10 characters before the next field at 72.
void putString(QByteArray& bytes, int offset, const QString& text)
{
    const QByteArray encoded = Cp1251::encode(text);
    bytes[offset] = char(encoded.size());
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + offset + 1);
}

} // namespace

// Offsets used below: five flag bytes at 0, fourteen little-endian 32-bit integers from 5, strings
// at 61, 72, 137 and 202, fifteen file slots of 256 bytes from 267, and the file count at 4107.
// The sums close: 5 + 14 * 4 = 61, 267 + 15 * 256 = 4107, 4107 + 4 = 4111.
class TestProjectRec : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordBytes()
    {
        const QByteArray bytes = encodeProjectRec(defaultProjectRec(QStringLiteral("/srv/exam/")));
        QCOMPARE(bytes.size(), 4111);
        const QByteArray head = QByteArray::fromHex(
            "0001000100" "0f000000" "05000000" "05000000" "01000000" "01000000" "02000000"
            "01000000" "00000000" "01000000" "01000000" "01000000" "02000000" "0a000000"
            "00000000" "00");
        QCOMPARE(bytes.left(head.size()).toHex(), head.toHex());
        QCOMPARE(bytes.mid(72, 16), QByteArray("\x0fTimes New Roman"));
        QCOMPARE(bytes.mid(202, 22), QByteArray(1, '\x15') + Cp1251::encode(u"ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ"));
        QCOMPARE(bytes.mid(137, 28), QByteArray("\x1b/srv/exam/Shablons/DEMO.hbl"));
        for (int i = 0; i < 15; ++i)
            QCOMPARE(bytes.at(267 + 256 * i), '\0');
        QCOMPARE(bytes.mid(4107), QByteArray(4, '\0'));
        // Nothing of memory leaks into the undefined bytes.
        QCOMPARE(bytes.mid(88, 137 - 88), QByteArray(137 - 88, '\0'));
    }

    // The folder has 62 characters and Shablons/DEMO.hbl adds 17, so 79 are cut to 64 and the name
    // ends in "Sh". The default record is already cut in memory, so it equals what is read back.
    void defaultTemplateIsCutToItsField()
    {
        const QString deep = QStringLiteral("/") + QString(60, QLatin1Char('d')) + QStringLiteral("/");
        QCOMPARE(defaultProjectRec(deep).TemplateFile.size(), 64);
        const ProjectRec stored = decodeProjectRec(encodeProjectRec(defaultProjectRec(deep)));
        QCOMPARE(stored.TemplateFile, (deep + QStringLiteral("Shablons/DEMO.hbl")).left(64));
    }

    // A record put together byte by byte, as another program writes it, with
    // garbage in every undefined byte.
    void readsForeignRecord()
    {
        // With 0xAB as filler, a decoder that read past a string's length byte would bring garbage
        // into the field and fail the comparisons below.
        QByteArray bytes(4111, '\xAB');
        bytes[0] = 1; bytes[1] = 0; bytes[2] = 1; bytes[3] = 0; bytes[4] = 1;
        // Element i lies at 5 + 4 * i, so TicketCount, 70 at index 9, is at 41. The values all
        // differ, so swapped fields are noticed.
        const qint32 ints[] = {-3, 7, 12, 4, 6, 8, 2, 0, 1, 70, 100, 5, 24, 0x00FF8040};
        for (int i = 0; i < 14; ++i)
            qToLittleEndian(ints[i], bytes.data() + 5 + 4 * i);
        putString(bytes, 61, QStringLiteral("BoldItalic"));
        putString(bytes, 72, QStringLiteral("Arial"));
        putString(bytes, 137, QStringLiteral("C:\\Экзамен\\Shablons\\ЗАЧЁТ.hbl"));
        putString(bytes, 202, QStringLiteral("ВАРИАНТ № "));
        QStringList paths;
        for (int i = 0; i < 15; ++i) {
            paths << QStringLiteral("C:\\Экзамен\\Vops\\Вопросы %1 «ёЁ».vop").arg(i + 1);
            putString(bytes, 267 + 256 * i, paths.last());
        }
        qToLittleEndian<qint32>(15, bytes.data() + 4107);

        const ProjectRec rec = decodeProjectRec(bytes);
        QVERIFY(rec.OneFile && !rec.NoDuplicates && rec.UseTemplate && !rec.HidePageMark && rec.UseColor);
        QCOMPARE(rec.LIndent, -3);
        QCOMPARE(rec.RIndent, 7);
        QCOMPARE(rec.FIndent, 12);
        QCOMPARE(rec.LSpacing, 8);
        QCOMPARE(rec.SignAlign, 1);
        QCOMPARE(rec.TicketCount, 70);
        QCOMPARE(rec.QuestionCount, 100);
        QCOMPARE(rec.TicketsPerPage, 5);
        QCOMPARE(rec.FontSize, 24);
        QCOMPARE(rec.FontColor, 0x00FF8040);
        QCOMPARE(rec.FontStyle, QStringLiteral("BoldItalic"));
        QCOMPARE(rec.FontName, QStringLiteral("Arial"));
        QCOMPARE(rec.TemplateFile, QStringLiteral("C:\\Экзамен\\Shablons\\ЗАЧЁТ.hbl"));
        QCOMPARE(rec.TicketCaption, QStringLiteral("ВАРИАНТ № "));
        QCOMPARE(QStringList(rec.Files.begin(), rec.Files.end()), paths);
        QCOMPARE(rec.FileCount, 15);
        // And it is written back with the same defined bytes.
        const QByteArray again = encodeProjectRec(rec);
        // Only flags and integers are compared raw. From 61 on, the gaps behind the strings held
        // 0xAB and need not come back, so the rest is compared as decoded fields.
        QCOMPARE(again.left(61), bytes.left(61));
        QCOMPARE(decodeProjectRec(again), rec);
    }

    void damagedFieldsStayInsideTheRecord_data()
    {
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("99") << 99 << 15;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("15") << 15 << 15;
    }
    // The count is clamped to 0..15, 99 giving 15 and -1 giving 0, so a loop over Files up to
    // FileCount stays inside the 15 slots.
    void damagedFieldsStayInsideTheRecord()
    {
        QFETCH(int, fileCount);
        QFETCH(int, expected);
        QByteArray bytes = encodeProjectRec(ProjectRec());
        qToLittleEndian<qint32>(fileCount, bytes.data() + 4107);
        bytes[72] = char(255); // length byte beyond the 64 characters of FontName
        // Byte 136 is the 64th and last character of FontName (72 + 64); TemplateFile starts at
        // 137.
        bytes[137 - 1] = 'X';
        const ProjectRec rec = decodeProjectRec(bytes);
        QCOMPARE(rec.FileCount, expected);
        QCOMPARE(rec.FontName.size(), 64);
        QCOMPARE(encodeProjectRec(rec).size(), 4111);
    }

    // Text too long for its field is cut without an error: 70 letters become 64, and 300 become
    // 255, the most a 256-byte slot holds after its length byte.
    void longValuesAreCut()
    {
        ProjectRec rec;
        rec.TicketCaption = QString(70, QChar(0x0416));
        rec.Files[0] = QString(300, QLatin1Char('p'));
        rec.FileCount = 1;
        const ProjectRec stored = decodeProjectRec(encodeProjectRec(rec));
        QCOMPARE(stored.TicketCaption, QString(64, QChar(0x0416)));
        QCOMPARE(stored.Files[0], QString(255, QLatin1Char('p')));
    }

    // Unlike excess length, a character that Cp1251 lacks is an error: a path with replaced
    // letters would name another file. The message must quote the path.
    void refusesTextOutsideCp1251()
    {
        ProjectRec rec;
        rec.Files[0] = QStringLiteral("/home/u/Ελληνικά/q.vop");
        rec.FileCount = 1;
        try {
            encodeProjectRec(rec);
            QFAIL("a Greek path was stored");
        } catch (const VarnoqError& e) {
            QVERIFY(e.message().contains(rec.Files[0]));
        }
    }

    // A file passes when its size is a non-zero multiple of the record size that goes with its
    // name: 4111 for .zpj, 290 for Varnoq.dat. So 8222 passes as two records and 4112 fails.
    void recognisesDataFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one record") << "p.zpj" << 4111 << true;
        QTest::newRow("two records") << "p.zpj" << 8222 << true;
        QTest::newRow("empty") << "p.zpj" << 0 << false;
        QTest::newRow("short") << "p.zpj" << 4110 << false;
        QTest::newRow("4112") << "p.zpj" << 4112 << false;
        QTest::newRow("capital extension") << "p.ZPJ" << 4111 << false;
        QTest::newRow("options size as project") << "p.zpj" << 290 << false;
        QTest::newRow("options") << "Varnoq.dat" << 290 << true;
        QTest::newRow("two options") << "Varnoq.dat" << 580 << true;
        QTest::newRow("short options") << "Varnoq.dat" << 289 << false;
        QTest::newRow("empty options") << "Varnoq.dat" << 0 << false;
        QTest::newRow("no extension") << "zpj" << 4111 << false;
    }
    void recognisesDataFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeBytes(path, QByteArray(size, '\0'));
        QCOMPARE(DataFile::getFileSize(path), qint64(size));
        QCOMPARE(DataFile::isValidDataFile(path), valid);
    }

    void missingFile()
    {
        QTemporaryDir dir;
        QCOMPARE(DataFile::getFileSize(dir.filePath("none.zpj")), qint64(-1));
        QVERIFY(!DataFile::isValidDataFile(dir.filePath("none.zpj")));
    }

    void fileRoundTripReadsOnlyTheFirstRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.zpj");
        ProjectRec rec = defaultProjectRec(dir.path() + QLatin1Char('/'));
        rec.TicketCount = 25;
        rec.Files[0] = QStringLiteral("/tmp/Алгебра.vop");
        rec.FileCount = 1;
        writeProject(path, rec);
        QCOMPARE(DataFile::getFileSize(path), qint64(4111));
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // The first record was given its own ticket count and file above, so the comparison below
        // tells which of the two was read.
        file.write(encodeProjectRec(ProjectRec()));
        file.close();
        QCOMPARE(readProject(path), rec);
    }

    void randomBytesNeverCrash()
    {
        // The fixed seed gives the same 200 records on each run, so a failure can be repeated.
        // Many random length bytes exceed the 64 characters of a field.
        QRandomGenerator random(7);
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes(4111, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random.bounded(256));
            const ProjectRec rec = decodeProjectRec(bytes);
            QVERIFY(rec.FileCount >= 0 && rec.FileCount <= 15);
        }
    }

    void failedWriteNamesThePath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("no/such/folder/p.zpj");
        try {
            writeProject(path, ProjectRec());
            QFAIL("write into a missing folder succeeded");
        } catch (const FileError& e) {
            QVERIFY(e.message().contains(QStringLiteral("p.zpj")));
        }
    }
};

QTEST_GUILESS_MAIN(TestProjectRec)
#include "TestProjectRec.moc"
