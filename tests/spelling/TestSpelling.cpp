// Spelling without a window: which words are asked about, the dictionaries
// with their ё rule, the underline over a document (what it marks, that it
// never reaches the file), the user's word list, and the report the
// command-line tool prints from. The question file is written by hand with
// known misspellings among right words of both languages, a formula, a
// Symbol-font α, ё, capitals, addresses and the page marker.
#include "base/Errors.h"
#include "richtext/DocumentFile.h"
#include "spelling/PersonalWords.h"
#include "spelling/SpellHighlighter.h"
#include "spelling/SpellReport.h"
#include "spelling/SpellService.h"
#include "spelling/SpellWords.h"
#include "spelling/Speller.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

const QString fixture = QStringLiteral(VARNOQ_TEST_DATA "/spelling/questions.vop");

// The misspellings planted in the fixture, in order.
const QStringList planted = {QStringLiteral("електричество"), QStringLiteral("обьём"),
                             QStringLiteral("recieve"), QStringLiteral("lihgt")};

QStringList wordsOf(const QList<SpellHighlighter::Miss>& misses)
{
    QStringList words;
    for (const auto& m : misses)
        words << m.word;
    return words;
}

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    SpellService::Config config(const QString& personal = QString())
    {
        SpellService::Config c;
        c.personalPath =
            personal.isEmpty() ? m_tmp.filePath(QStringLiteral("words.txt")) : personal;
        c.loadInBackground = false;
        return c;
    }

    static void settle(SpellHighlighter& h) { QTRY_VERIFY_WITH_TIMEOUT(!h.pending(), 20000); }

private slots:
    void initTestCase()
    {
        // The on/off choice is remembered in the user's settings: here in a
        // folder of the test's own.
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath(QStringLiteral("config")).toUtf8());
        Speller installed(Speller::defaultNames(), Speller::defaultFolders());
        QVERIFY2(installed.missing().isEmpty(), "hunspell-ru and hunspell-en-us are needed");
    }

    void wordsAskedAbout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        const auto l = [](std::initializer_list<const char*> items) {
            QStringList list;
            for (const char* i : items)
                list << QString::fromUtf8(i);
            return list;
        };
        QTest::newRow("both scripts") << QStringLiteral("Сила тока, current flows.")
                                      << l({"Сила", "тока", "current", "flows"});
        QTest::newRow("digits and single letters")
            << QStringLiteral("H2O, 5-й вариант, x и y, CO2") << l({"вариант"});
        QTest::newRow("capitals up to five letters")
            << QStringLiteral("СИ ДНК XVIII ЭЛЕКТРИЧЕСТВО") << l({"ЭЛЕКТРИЧЕСТВО"});
        QTest::newRow("addresses")
            << QStringLiteral("пишите kafedra@examplee.ru, https://examplee.ru/testt и www.abcd.ru")
            << l({"пишите"});
        QTest::newRow("hyphen and apostrophe inside a word")
            << QStringLiteral("что-то don’t teachers' -да") << l({"что-то", "don’t", "teachers"});
        QTest::newRow("stress mark and soft hyphen stay in the word")
            << QStringLiteral("за\u0301мок элек\u00ADтричество")
            << l({"за\u0301мок", "элек\u00ADтричество"});
        QTest::newRow("names inside a sentence")
            << QStringLiteral("Теорема Виета. Виета доказал, а) Романовы; «Кто» и Кто")
            << l({"Теорема", "Виета", "доказал"});
        QTest::newRow("variables and units")
            << QStringLiteral("0,5 дптр, 3 мкм, px + q, Eк, дм") << QStringList();
        QTest::newRow("Greek is no dictionary's") << QStringLiteral("αβγ λямбда") << QStringList();
    }
    void wordsAskedAbout()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QStringList got;
        for (const SpellWords::Word& w : SpellWords::words(text))
            got << text.mid(w.start, w.length);
        QCOMPARE(got, words);
    }

    // Ё and е are one letter: tried against a dictionary that has each word
    // written one way only; and an adverb is known by its adjective.
    void yoAndYe()
    {
        QTemporaryDir dir;
        QFile aff(dir.filePath(QStringLiteral("ru_YO.aff")));
        QVERIFY(aff.open(QIODevice::WriteOnly));
        aff.write("SET UTF-8\n");
        aff.close();
        QFile dic(dir.filePath(QStringLiteral("ru_YO.dic")));
        QVERIFY(dic.open(QIODevice::WriteOnly));
        dic.write(QStringLiteral("4\nёлка\nсчет\nвесело\nравноускоренный\n").toUtf8());
        dic.close();
        Speller ru({QStringLiteral("ru_YO"), QStringLiteral("xx_XX")}, {dir.path()});
        QCOMPARE(ru.missing(), QStringList{QStringLiteral("xx_XX")});
        const auto cyr = SpellWords::Script::Cyrillic;
        QVERIFY(ru.check(QStringLiteral("ёлка"), cyr));
        QVERIFY(ru.check(QStringLiteral("елка"), cyr));
        QVERIFY(ru.check(QStringLiteral("счёт"), cyr));
        QVERIFY(ru.check(QStringLiteral("Счёт"), cyr));
        QVERIFY(ru.check(QStringLiteral("вёсело"), cyr));
        QVERIFY(!ru.check(QStringLiteral("ёлко"), cyr));
        // The adverb of an adjective the dictionary has in full.
        QVERIFY(ru.check(QStringLiteral("равноускоренно"), cyr));
        QVERIFY(!ru.check(QStringLiteral("равноускоренна"), cyr));
        QVERIFY(!ru.check(QStringLiteral("щет"), cyr));
        // No Latin dictionary here: Latin words are not judged.
        QVERIFY(ru.check(QStringLiteral("recieve"), SpellWords::Script::Latin));
    }

    // The report the command-line tool prints: exactly the planted words,
    // at the line and column a teacher finds them.
    void reportOfTheQuestionFile()
    {
        QTextDocument doc;
        DocumentFile::load(doc, fixture);
        Speller speller(Speller::defaultNames(), Speller::defaultFolders());
        const QList<SpellReport::Finding> found = SpellReport::check(doc, speller);
        QStringList got;
        for (const auto& f : found)
            got << QStringLiteral("%1:%2 %3").arg(f.line).arg(f.column).arg(f.word);
        const int recieve = doc.findBlockByNumber(4).text().indexOf(QStringLiteral("recieve")) + 1;
        QCOMPARE(got,
                 QStringList({QStringLiteral("1:14 електричество"), QStringLiteral("2:12 обьём"),
                              QStringLiteral("5:%1 recieve").arg(recieve),
                              QStringLiteral("9:17 lihgt")}));
        QCOMPARE(
            speller.suggest(QStringLiteral("електричество"), SpellWords::Script::Cyrillic).value(0),
            QStringLiteral("электричество"));
        QCOMPARE(speller.suggest(QStringLiteral("обьём"), SpellWords::Script::Cyrillic).value(0),
                 QStringLiteral("объём"));
        QVERIFY(speller.suggest(QStringLiteral("recieve"), SpellWords::Script::Latin)
                    .contains(QStringLiteral("receive")));
        QVERIFY(speller.suggest(QStringLiteral("обьём"), SpellWords::Script::Cyrillic).size() <= 7);
    }

    // The underline marks the same words, and the file saved with it is the
    // file saved without it, byte for byte; the document is not even
    // marked modified.
    void underlineIsDrawnNotStored()
    {
        QTextDocument plain;
        DocumentFile::load(plain, fixture);
        const QByteArray without = DocumentFile::encode(plain, QStringLiteral("a.vop"));

        SpellService service(config());
        QTextDocument doc;
        auto* h = new SpellHighlighter(&doc, service);
        DocumentFile::load(doc, fixture);
        settle(*h);
        QCOMPARE(wordsOf(h->misses()), planted);
        QVERIFY(!doc.isModified());
        QCOMPARE(doc.availableUndoSteps(), plain.availableUndoSteps());
        QCOMPARE(DocumentFile::encode(doc, QStringLiteral("a.vop")), without);
        // A copy, as the compiler and printing take one, carries no underline.
        std::unique_ptr<QTextDocument> copy(doc.clone());
        for (QTextBlock b = copy->begin(); b.isValid(); b = b.next())
            QVERIFY(b.layout()->formats().isEmpty());

        // Switched off, the underline goes; switched on, it comes back.
        service.setEnabled(false);
        QVERIFY(h->misses().isEmpty());
        QVERIFY(!SpellService(config()).enabled());
        service.setEnabled(true);
        settle(*h);
        QCOMPARE(wordsOf(h->misses()), planted);
        QVERIFY(SpellService(config()).enabled());
    }

    // A word typed is judged at once, and a correction takes its line away.
    void typingIsCheckedAtOnce()
    {
        SpellService service(config());
        QTextDocument doc;
        auto* h = new SpellHighlighter(&doc, service);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Масса тела "));
        c.insertText(QStringLiteral("ровнa"));
        QCOMPARE(wordsOf(h->misses()), QStringList{QStringLiteral("ровнa")});
        c.deletePreviousChar();
        c.insertText(QStringLiteral("а"));
        QCOMPARE(wordsOf(h->misses()), QStringList());
        QCOMPARE(doc.toPlainText(), QStringLiteral("Масса тела ровна"));
    }

    // A suggestion replaces the one word in its own format, as one undo step.
    void suggestionKeepsTheFormat()
    {
        SpellService service(config());
        QTextDocument doc;
        auto* h = new SpellHighlighter(&doc, service);
        DocumentFile::load(doc, fixture);
        settle(*h);
        const SpellHighlighter::Miss miss = *h->missAt(15);
        QCOMPARE(miss.word, QStringLiteral("електричество"));
        const QString before = doc.firstBlock().text();
        SpellHighlighter::replaceWord(doc, miss.position, miss.length,
                                      QStringLiteral("электричество"));
        QCOMPARE(doc.firstBlock().text(),
                 QStringLiteral("1. Что такое электричество и как измеряют его силу?"));
        for (int at : {miss.position + 1, miss.position + miss.length}) {
            QTextCursor c(&doc);
            c.setPosition(at);
            QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
            QCOMPARE(c.charFormat().fontPointSize(), 14.0);
        }
        QTextCursor after(&doc);
        after.setPosition(miss.position + miss.length + 1);
        QCOMPARE(after.charFormat().fontWeight(), int(QFont::Normal));
        QVERIFY(!h->missAt(15));
        // One undo step takes the whole replacement back.
        doc.undo();
        QCOMPARE(doc.firstBlock().text(), before);
        doc.redo();
        QCOMPARE(doc.firstBlock().text().mid(13, 13), QStringLiteral("электричество"));
    }

    // "Добавить в словарь" writes the list and outlives the run; "Пропустить
    // все" lasts for the run only.
    void personalListAndSkippedWords()
    {
        const QString list = m_tmp.filePath(QStringLiteral("personal/мои слова.txt"));
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("Варнок проверяет lihgt и обьём"));
        {
            SpellService service(config(list));
            auto* h = new SpellHighlighter(&doc, service);
            h->checkAll();
            QCOMPARE(wordsOf(h->misses()),
                     QStringList({QStringLiteral("Варнок"), QStringLiteral("lihgt"),
                                  QStringLiteral("обьём")}));
            service.addToPersonal(QStringLiteral("Варнок"));
            service.ignoreAll(QStringLiteral("lihgt"));
            settle(*h);
            QCOMPARE(wordsOf(h->misses()), QStringList{QStringLiteral("обьём")});
            QVERIFY_THROWS_EXCEPTION(VarnoqError,
                                     service.addToPersonal(QStringLiteral("два слова")));
            delete h;
        }
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QStringLiteral("Варнок\n").toUtf8());
        file.close();

        // The next start reads the list; the skipped word is wrong again.
        SpellService again(config(list));
        auto* h = new SpellHighlighter(&doc, again);
        h->checkAll();
        QCOMPARE(wordsOf(h->misses()),
                 QStringList({QStringLiteral("lihgt"), QStringLiteral("обьём")}));
        // Its capitalised form counts too, and a word added twice is kept once.
        PersonalWords::add(list, QStringLiteral("Варнок"));
        QCOMPARE(PersonalWords::read(list), QStringList{QStringLiteral("Варнок")});
    }

    // Opening a file leaves the check to idle time: nothing waits for it.
    void largeChangeWaitsForIdleTime()
    {
        SpellService service(config());
        QTextDocument doc;
        auto* h = new SpellHighlighter(&doc, service);
        QSignalSpy settled(h, &SpellHighlighter::settled);
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("%1. Вычислите обьём тела.").arg(i + 1);
        doc.setPlainText(lines.join(QLatin1Char('\n')));
        QVERIFY(h->pending());
        QVERIFY(h->misses().isEmpty());
        QVERIFY(settled.wait(20000));
        QCOMPARE(h->misses().size(), 400);
    }

    // Without dictionaries nothing is underlined and the hint names the
    // packages.
    void noDictionaries()
    {
        SpellService::Config c = config();
        c.folders = {m_tmp.filePath(QStringLiteral("nowhere"))};
        SpellService service(c);
        QVERIFY(!service.available());
        QVERIFY(!service.active());
        QVERIFY(service.missingHint().contains(QStringLiteral("hunspell-ru")));
        QTextDocument doc;
        auto* h = new SpellHighlighter(&doc, service);
        doc.setPlainText(QStringLiteral("обьём"));
        h->checkAll();
        QVERIFY(h->misses().isEmpty());
    }
};

QTEST_MAIN(TestSpelling)
#include "TestSpelling.moc"
