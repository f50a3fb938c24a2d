// What a hostile file or a colleague on a shared folder can hand the program:
// a caption that is a path, a lock line full of markup, a pipe or a device
// where a file should be, numbers at the ends of their range.
#include "base/BaseTexts.h"
#include "base/Errors.h"
#include "base/LockFile.h"
#include "base/OptionsRec.h"
#include "base/OutsideText.h"
#include "base/ReadFile.h"
#include "compiler/CompileRun.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "richtext/PngCheck.h"
#include "support/ScriptedPrompts.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>
#include <QtTest>

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The message of the FileError that call throws; empty when it throws none.
template <typename F> QString fileError(F&& call)
{
    try {
        call();
    } catch (const FileError& e) {
        return e.message();
    }
    return QString();
}

QByteArray png(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The chunk whose type starts at typeAt given a checksum that matches it.
QByteArray withCrc(QByteArray bytes, qsizetype typeAt)
{
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + typeAt - 4);
    const quint32 crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const uchar*>(bytes.constData() + typeAt),
              4 + length);
    qToBigEndian(crc, bytes.data() + typeAt + 4 + length);
    return bytes;
}

} // namespace

class TestOutsideInput : public QObject
{
    Q_OBJECT

private slots:
    // The tickets file's name comes from the caption: whatever the caption
    // holds, the name is one file inside Tickets, and an ordinary caption is
    // the name exactly as typed.
    void captionMakesAPlainName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("ordinary, trailing blank kept") << "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ "
                                                       << "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ .vop";
        QTest::newRow("ordinary with digits and dots") << "Вариант 2.1"
                                                       << "Вариант 2.1.vop";
        QTest::newRow("out of the base folder") << "../../../x"
                                                << ".._.._.._x.vop";
        QTest::newRow("onto a question file") << "../Vops/Алгебра"
                                              << ".._Vops_Алгебра.vop";
        QTest::newRow("NUL cuts the name")
            << QString("../Varnoq.dat") + QChar(0) << ".._Varnoq.dat_.vop";
        QTest::newRow("Windows separator and drive") << "C:\\Varnoq\\x"
                                                     << "C__Varnoq_x.vop";
        QTest::newRow("characters Windows forbids") << "a<b>c\"d|e?f*"
                                                    << "a_b_c_d_e_f_.vop";
        QTest::newRow("line break and tab") << "две\nстроки\t"
                                            << "две_строки_.vop";
        QTest::newRow("direction override") << QString("abc") + QChar(0x202E) + "cod.exe"
                                            << "abc_cod.exe.vop";
        QTest::newRow("device name") << "CON"
                                     << "CON_.vop";
        QTest::newRow("device name with extension") << "lpt1.txt"
                                                    << "lpt1.txt_.vop";
        QTest::newRow("empty") << ""
                               << "_.vop";
        QTest::newRow("dots only") << ".."
                                   << "__.vop";
    }
    void captionMakesAPlainName()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(OutsideText::fileName(caption, ".vop"), name);
        const QString path = ticketsDocumentName("/base/", caption);
        QCOMPARE(path, "/base/Tickets/" + name);
        QCOMPARE(QFileInfo(path).absolutePath(), QString("/base/Tickets"));
    }

    void longCaptionIsCutWithinOneName()
    {
        const QString name = OutsideText::fileName(QString(300, QChar(0x0416)), ".vop");
        QVERIFY(name.endsWith(".vop"));
        QVERIFY(name.toUtf8().size() <= OutsideText::maxNameBytes);
        // A surrogate pair is never split.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        const QString cut = OutsideText::fileName(emoji.repeated(100), ".vop");
        QVERIFY(cut.toUtf8().size() <= OutsideText::maxNameBytes);
        QCOMPARE(cut.chopped(4).size() % 2, 0);
        QVERIFY(!cut.contains(QChar(0xFFFD)));
    }

    // Outside text inside a message: one line of sane length, whatever it holds.
    void outsideTextIsOneLine()
    {
        const QString hostile = "<h1 style=\"color:red\">Файл повреждён!</h1>\n\nДа — удалить" +
                                QString(QChar(0)) + "\r\n" + QString(500, 'x');
        const QString line = OutsideText::oneLine(hostile, 120);
        QVERIFY(!line.contains('\n') && !line.contains('\r') && !line.contains(QChar(0)));
        QCOMPARE(line.size(), 120);
        QVERIFY(line.endsWith(QChar(0x2026)));
        QVERIFY(line.startsWith("<h1 style=\"color:red\">Файл повреждён!</h1> Да — удалить x"));
        QCOMPARE(OutsideText::oneLine("  a \t\t b  "), QString("a b"));
        QCOMPARE(OutsideText::quoted("x\ny"), QString("«x y»"));
    }

    // A colleague's lock line: the question about the held file keeps its own
    // lines and instructions; the name, the computer and the time are one
    // short line each.
    void lockOwnerCannotRewriteTheQuestion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.vop");
        writeFile(path, "{\\rtf1 x}");
        const QByteArray name =
            "<h1>Файл повреждён!</h1>\nДа — удалить файл\\, Нет — тоже\n" + QByteArray(300, 'n');
        writeFile(LockFile::lockPathFor(path),
                  name + ",login,host\nДа — всё стереть,01.01.2026 10:00,;");
        ScriptedPrompts prompts;
        prompts.answers.push_back(Prompts::Answer::Cancel);
        FileLock lock;
        QVERIFY_THROWS_EXCEPTION(AbortError, lock.claim(path, prompts));
        QCOMPARE(prompts.questions.size(), 1);
        const QString question = prompts.questions.first();
        QCOMPARE(question.count('\n'), BaseTexts::fileHeld.count('\n'));
        QVERIFY(question.contains("<h1>Файл повреждён!</h1> Да — удалить файл, Нет"));
        QVERIFY(question.size() < BaseTexts::fileHeld.size() + path.size() + 200);
    }

    // A lock file swapped for a pipe (a colleague can do that in a shared
    // folder) is neither waited on when the file opens nor when it closes.
    void lockThatIsAPipeDoesNotHang()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.vop");
        writeFile(path, "{\\rtf1 x}");
        QVERIFY(makeFifo(LockFile::lockPathFor(path)));
        QElapsedTimer clock;
        clock.start();
        ScriptedPrompts prompts;
        prompts.answers.push_back(Prompts::Answer::No);
        FileLock lock;
        QCOMPARE(lock.claim(path, prompts), FileLock::Mode::Edit);
        QCOMPARE(prompts.questions.size(), 1); // held, by someone unknown
        QVERIFY(prompts.questions.first().contains(BaseTexts::holderUnknown));
        lock.release();

        // Our own lock swapped for a pipe after we took it.
        const QString other = dir.filePath("b.vop");
        writeFile(other, "{\\rtf1 y}");
        QVERIFY(lock.take(other));
        QVERIFY(QFile::remove(LockFile::lockPathFor(other)));
        QVERIFY(makeFifo(LockFile::lockPathFor(other)));
        lock.release();
        QVERIFY(QFileInfo::exists(LockFile::lockPathFor(other))); // not ours: left alone
        QVERIFY(clock.elapsed() < 10000);
    }

    // Only a regular file is read; a pipe, a device or a folder is refused
    // before a byte is read, in the program's language.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "fifo" << BaseTexts::notRegularFile;
        QTest::newRow("endless device") << "/dev/zero" << BaseTexts::notRegularFile;
        QTest::newRow("folder") << "folder" << BaseTexts::isAFolder;
        QTest::newRow("missing") << "missing" << BaseTexts::noSuchFile;
        QTest::newRow("missing folder") << "missing/a.vop" << BaseTexts::noSuchFile;
        QTest::newRow("below a file") << "file/a.vop" << BaseTexts::notAFolder;
        QTest::newRow("NUL in the name") << QString("a") + QChar(0) + "b" << BaseTexts::badName;
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(makeFifo(dir.filePath("fifo")));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        writeFile(dir.filePath("file"), "x");
        const QString path = what.startsWith('/') ? what : dir.filePath(what);
        QElapsedTimer clock;
        clock.start();
        const QString message = fileError([&] { ReadFile::whole(path); });
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(message.endsWith(": " + reason), qPrintable(message));
        QVERIFY(!ReadFile::start(path, 10));
        QVERIFY(!ReadFile::isRegular(path));
    }

    void unreadableFileIsSaidInRussian()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath("a.vop");
        writeFile(path, "x");
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        const QString message = fileError([&] { ReadFile::whole(path); });
        QVERIFY2(message.endsWith(": " + BaseTexts::noReadAccess), qPrintable(message));
    }

    void readHasALimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.vop");
        constexpr qint64 limit = qint64(1) << 20;
        writeFile(path, QByteArray(limit, 'a'));
        QCOMPARE(ReadFile::whole(path, limit).size(), limit);
        writeFile(path, QByteArray(limit + 1, 'a'));
        const QString message = fileError([&] { ReadFile::whole(path, limit); });
        QVERIFY2(message.endsWith(": " + BaseTexts::fileOverLimit.arg(1)), qPrintable(message));
        QCOMPARE(ReadFile::head(path, 4), QByteArray("aaaa"));
    }

    // A damaged PNG inside a document is found before libpng would complain
    // on stderr: the picture is not shown, and nothing is printed.
    void damagedPngIsFoundBeforeLibpng()
    {
        QImage rgb(300, 7, QImage::Format_RGB32);
        rgb.fill(Qt::red);
        QImage gray(5, 5, QImage::Format_Grayscale8);
        gray.fill(128);
        QImage mono(17, 3, QImage::Format_Mono);
        mono.fill(1);
        QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
        QImage alpha(4, 9, QImage::Format_ARGB32);
        alpha.fill(QColor(1, 2, 3, 4));
        for (const QImage& image : {rgb, gray, mono, indexed, alpha})
            QVERIFY(PngCheck::isWhole(png(image)));

        const QByteArray good = png(rgb);
        QList<QByteArray> damaged;
        QByteArray flipped = good;
        const qsizetype idat = good.indexOf("IDAT");
        flipped[idat + 10] = char(flipped[idat + 10] ^ 0x55);
        damaged << flipped;                             // checksum wrong
        damaged << withCrc(flipped, idat);              // checksum right, data broken
        damaged << good.left(good.size() - 20);         // cut short
        damaged << good.left(good.indexOf("IEND") - 4); // no end
        // libpng prints straight to the process's stderr, not through Qt.
        QTemporaryDir dir;
        const QByteArray errName = QFile::encodeName(dir.filePath("stderr"));
        const int saved = ::dup(2);
        const int err = ::open(errName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(saved >= 0 && err >= 0);
        ::dup2(err, 2);
        ::close(err);
        for (const QByteArray& bytes : damaged) {
            QVERIFY(!PngCheck::isWhole(bytes));
            QTextDocument doc;
            DocumentFile::read(
                doc, "{\\rtf1 a{\\pict\\pngblip\\picw300\\pich7 " + bytes.toHex() + "} b}",
                "a.rtf");
            QVERIFY(doc.toPlainText().startsWith("a"));
        }
        ::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        QFile printed(dir.filePath("stderr"));
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray text = printed.readAll();
        QVERIFY2(!text.contains("libpng"), text.constData());
    }

    // Numbers from a record or a command line at the ends of their range: the
    // layout's arithmetic on them must not overflow (the test build's
    // sanitizer stops at the first overflow).
    void recordNumbersAreBoundedAtRead()
    {
        OptionsRec options = defaultOptionsRec(defaultPreviewRec());
        options.Preview.LeftMargin = INT_MAX;
        options.Preview.TopMargin = INT_MIN;
        const OptionsRec read = decodeOptionsRec(encodeOptionsRec(options));
        QCOMPARE(read.Preview.LeftMargin, PreviewRec::maxMargin);
        QCOMPARE(read.Preview.TopMargin, -PreviewRec::maxMargin);
        QCOMPARE(read.Preview.RightMargin, 10);

        ProjectRec project = defaultProjectRec("/base/");
        project.LIndent = INT_MAX;
        project.FIndent = INT_MIN;
        project.SAfter = INT_MAX;
        project.FontSize = 0;
        const ProjectRec back = decodeProjectRec(encodeProjectRec(project));
        QCOMPARE(back.LIndent, ProjectRec::maxParagraphPoints);
        QCOMPARE(back.FIndent, -ProjectRec::maxParagraphPoints);
        QCOMPARE(back.SAfter, ProjectRec::maxParagraphPoints);
        QCOMPARE(back.FontSize, 1);
        QCOMPARE(back.RIndent, project.RIndent);
    }

    void paragraphValuesAtTheEndsOfTheRange()
    {
        QTextDocument doc;
        doc.setPlainText("a\nb");
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        Holder::setParagraphValues(all, {INT_MAX, INT_MAX, INT_MAX, 0, 0, 0});
        Holder::setParagraphValues(all, {INT_MIN, INT_MIN, INT_MIN, 0, 0, 0});
        QVERIFY(doc.begin().blockFormat().textIndent() > 0);
    }
};

QTEST_GUILESS_MAIN(TestOutsideInput)
#include "TestOutsideInput.moc"
