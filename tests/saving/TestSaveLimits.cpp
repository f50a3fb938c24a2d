// Whole saves cut short by the file system: each command runs in a child
// process under a file-size limit (what `ulimit -f` and a full disk do) and
// must end with status 1, say in Russian which file was not saved and why,
// and leave the old file byte for byte.
#include "base/Errors.h"
#include "base/OptionsRec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

// VARNOQ_BIN_DIR must expand to a string literal, because it is joined to "/varnoqc" at compile
// time. SIZE_LIMITED needs the same, as QStringLiteral takes only literals.
const QString kVarnoqc = QStringLiteral(VARNOQ_BIN_DIR "/varnoqc");
const QString kSizeLimited = QStringLiteral(SIZE_LIMITED);

// A file that cannot be opened gives the same empty array as an empty file, so a missing target
// fails the later size and content checks instead of stopping here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY or QCOMPARE marks the test as failed but returns only from this helper, and the
// caller runs on. The QFile destructor closes the file, so a child started afterwards sees the
// bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The defaults describe a child that never finished. Status -1 matches neither expected status, 0
// or 1, so a timeout cannot pass for a result.
struct Run
{
    int status = -1;
    bool crashed = true;
    QString err;
};

// A negative limit starts the program directly. Otherwise the whole command becomes arguments of
// kSizeLimited: {varnoqc, convert, a, b} with 1024 runs as kSizeLimited 1024 varnoqc convert a b.
Run run(const QStringList& program, qint64 limit = -1, bool ignoreSignal = false)
{
    QStringList args;
    QString exe = program.first();
    if (limit >= 0) {
        args << QString::number(limit);
        // The option goes before the program name, or it would land among the program's own
        // arguments. By default SIGXFSZ kills a process that writes past its limit; when it is
        // ignored, the write fails with an error instead.
        if (ignoreSignal)
            args << QStringLiteral("--ignore-sigxfsz");
        args << program;
        exe = kSizeLimited;
    } else {
        args = program.mid(1);
    }
    QProcess process;
    process.start(exe, args);
    Run result;
    // False means that the child did not start or is still running after two minutes. Either way
    // the defaults of Run are returned.
    if (!process.waitForFinished(120000))
        return result;
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.status = process.exitCode();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Hidden and system entries are listed too, so a temporary file left beside the target shows up.
// QDir sorts by name, which lets two listings be compared directly.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestSaveLimits : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, which "@Vops/a.vop" relies on when "@" is replaced.
    QString m_base;

private slots:
    // Runs before each data row, so no row sees files written by another. The project made here is
    // the input of the two compile rows.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_base = m_dir->path() + '/';
        for (const char* sub : {"Vops", "Tickets", "Shablons", "Projects"})
            QDir(m_base).mkpath(sub);
        writeFile(m_base + "Shablons/DEMO.hbl", "Шапка\nБилет N\nТема\n\nПодпись");
        QByteArray questions;
        // Both %1 markers take the same number. The Cyrillic letters need two bytes each, so the
        // sixty lines come to about 4 KB, well above the 1024-byte limit.
        for (int i = 1; i <= 60; ++i)
            questions +=
                QStringLiteral("%1. Вопрос о чём-нибудь важном, номер %1\n").arg(i).toUtf8();
        writeFile(m_base + "Vops/a.vop", questions);
        const Run made =
            run({kVarnoqc, "project", "new", m_base + "Projects/p.zpj", "--base", m_base, "--set",
                 "TicketCount=20", "--set", "QuestionCount=1", "--add", m_base + "Vops/a.vop"});
        QCOMPARE(made.err, QString());
        QCOMPARE(made.status, 0);
    }

    void cutShortSaveKeepsOldFile_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ignoreSignal");

        // "@" stands for the base folder; the target holds old bytes first.
        QTest::newRow("project") << QStringList{kVarnoqc, "project", "new",   "@Projects/p.zpj",
                                                "--base", "@",       "--set", "TicketCount=7"}
                                 << "@Projects/p.zpj" << qint64(1024) << false;
        QTest::newRow("question file")
            << QStringList{kVarnoqc, "convert", "@Vops/a.vop", "@Vops/b.vop"} << "@Vops/b.vop"
            << qint64(1024) << true;
        QTest::newRow("plain text")
            << QStringList{kVarnoqc, "convert", "@Vops/a.vop", "@Vops/a.txt"} << "@Vops/a.txt"
            << qint64(1024) << false;
        QTest::newRow("tickets") << QStringList{kVarnoqc, "compile", "@Projects/p.zpj",
                                                "--base", "@",       "--seed",
                                                "5",      "--out",   "@Tickets/old.vop"}
                                 << "@Tickets/old.vop" << qint64(1024) << true;
        // The tickets go to /dev/null, which a file-size limit does not affect, so the key file is
        // the one that reaches 64 bytes.
        QTest::newRow("key") << QStringList{kVarnoqc, "compile", "@Projects/p.zpj",
                                            "--base", "@",       "--seed",
                                            "5",      "--out",   "/dev/null",
                                            "--key",  "@key.csv"}
                             << "@key.csv" << qint64(64) << false;
        QTest::newRow("options") << QStringList{QCoreApplication::applicationFilePath(),
                                                "--write-options", "@Varnoq.dat"}
                                 << "@Varnoq.dat" << qint64(100) << false;
    }
    void cutShortSaveKeepsOldFile()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, target);
        QFETCH(qint64, limit);
        QFETCH(bool, ignoreSignal);
        command.replaceInStrings(QRegularExpression("^@"), m_base);
        target.replace(QRegularExpression("^@"), m_base);

        // The command writes more than the limit when nothing stops it...
        const QByteArray old = "old bytes that must survive\n";
        // These 28 bytes are below the smallest limit, 64, so the size check after the free run
        // also proves that the command rewrote the target.
        writeFile(target, old);
        const Run free = run(command);
        QCOMPARE(free.err, QString());
        QCOMPARE(free.status, 0);
        QVERIFY(readFile(target).size() > limit);

        // ... and under it fails without touching the old file.
        writeFile(target, old);
        // Taken after the free run, so files which that run leaves behind are in both lists.
        const QStringList before = entries(QFileInfo(target).path());
        const Run cut = run(command, limit, ignoreSignal);
        QVERIFY2(!cut.crashed, "killed by a signal");
        QCOMPARE(cut.status, 1);
        QCOMPARE(cut.err, QStringLiteral("Файл «%1» не сохранён: превышен допустимый размер "
                                         "файла. Прежнее содержимое файла не изменилось.\n")
                              .arg(target));
        QVERIFY(readFile(target) == old);
        QCOMPARE(entries(QFileInfo(target).path()), before);
    }
};

// The options file is written only by the window when it closes; this
// program stands in for it in the child: --write-options PATH.
static int writeOptionsChild(const char* path)
{
    OptionsRec options = defaultOptionsRec(defaultPreviewRec());
    options.LastProject = QStringLiteral("/база/Projects/Экзамен.zpj");
    try {
        writeOptions(QFile::decodeName(path), options);
    } catch (const VarnoqError& e) {
        // The newline added here is part of the text the test compares.
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

int main(int argc, char* argv[])
{
    // Must come before qExec, which would try to read --write-options as a test option of its own.
    if (argc == 3 && std::strcmp(argv[1], "--write-options") == 0)
        return writeOptionsChild(argv[2]);
    QCoreApplication app(argc, argv);
    TestSaveLimits test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSaveLimits.moc"
