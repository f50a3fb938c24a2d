// Office Math groups read into the model and written back.
#include "formula/FormulaObject.h"
#include "formula/LinearNotation.h"
#include "formula/MathModel.h"
#include "formula/OmathReader.h"
#include "formula/OmathWriter.h"

#include "richtext/DocumentFile.h"
#include "richtext/RichTextFormat.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

QByteArray readData(const QString& name)
{
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/formula/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The first formula of a document as the editor reads it (from RTF: its
// text in the code pages of the fonts it is in).
Math::Formula firstFormula(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!RichText::officeMathGroup(it.fragment().charFormat()).isEmpty())
                return FormulaObject::readGroup(it.fragment().charFormat());
        }
    }
    return {};
}

// The characters of every run, in order: what a file holds, not what is drawn.
QString characters(const Math::List& list)
{
    QString out;
    for (const Math::Node& node : list) {
        out += node.text;
        for (const Math::Arg& arg : node.args)
            out += characters(arg.nodes);
    }
    return out;
}

QString characters(const Math::Formula& formula)
{
    QString out;
    for (const Math::List& line : formula.lines)
        out += characters(line) + u'\n';
    return out;
}

Math::Formula firstFormula(const QByteArray& bytes, const QString& name = "formula.rtf")
{
    QTextDocument doc;
    DocumentFile::read(doc, bytes, name);
    return firstFormula(doc);
}

} // namespace

class TestFormulaModel : public QObject
{
    Q_OBJECT

private slots:
    void samples_data();
    void samples();
    void roundTrip_data();
    void roundTrip();
    void unknownContentKept();
    void limits_data();
    void limits();
    void findGroupsInDocument();
    void wordFixtures_data();
    void wordFixtures();
    void formattingGroups();
    void codepagesByFont();
};

void TestFormulaModel::samples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("structure");
    QTest::newRow("quadratic") << "quadratic.rtf"
                               << QStringLiteral("sSub(x;1,2) = f(\u2212 b \u00B1 "
                                                 "rad[degHide=1](;sSup(b;2) \u2212 4 ac);2 a)");
    QTest::newRow("limit") << "limit.rtf"
                           << QStringLiteral("f(func(limLow(lim;x \u2192 0);sin x);x)");
    QTest::newRow("system") << "system.rtf"
                            << QStringLiteral(
                                   "d[begChr={,endChr=](eqArr(x + y = 5;x \u2212 y = 1))");
    QTest::newRow("greek_text") << "greek_text.rtf"
                                << QStringLiteral(
                                       "\u03B1 + \u03B2 = sSup(90;\u2218) "
                                       "\" \u0433\u0440\u0430\u0434\u0443\u0441\u043E\u0432\"");
}

// LibreOffice's files read into the structure LibreOffice itself reads from them.
void TestFormulaModel::samples()
{
    QFETCH(QString, file);
    QFETCH(QString, structure);
    const QByteArray rtf = readData(file);
    QVERIFY(!rtf.isEmpty());
    const auto groups = OmathReader::findGroups(rtf);
    QCOMPARE(groups.size(), std::size_t(1));
    QVERIFY(groups.front().startsWith("{\\mmath"));
    QVERIFY(groups.front().endsWith('}'));
    const Math::Formula formula =
        OmathReader::read(groups.front(), OmathReader::documentCodepage(rtf));
    QVERIFY(formula.verbatim.isEmpty());
    QCOMPARE(Math::describe(formula), structure);
    QVERIFY2(formula.kept.isEmpty(), formula.kept.constData());
    QVERIFY(formula.picture.startsWith("{\\mmathPict"));

    // Written and read again: the same model, down to the properties.
    const Math::Formula again = OmathReader::read(OmathWriter::write(formula));
    QCOMPARE(Math::describe(again), structure);
    QVERIFY(again.lines == formula.lines);
}

void TestFormulaModel::roundTrip_data()
{
    QTest::addColumn<QByteArray>("group");
    // Each row: a group as Word or LibreOffice writes it.
    QTest::newRow("word runs with style words") << QByteArray(
        "{\\mmath{\\*\\moMathPara{\\moMath{\\mr\\mscr0\\msty2 a}{\\mr\\msty0 sin}}}}");
    QTest::newRow("nary with limits")
        << QByteArray("{\\mmath {\\*\\moMath {\\mnary {\\mnaryPr {\\mchr \\u8721\\'3f}{\\mlimLoc "
                      "undOvr}}{\\msub {\\mr i=1}}{\\msup {\\mr n}}{\\me {\\mr i}}}}}");
    QTest::newRow("matrix 2x2") << QByteArray(
        "{\\mmath {\\*\\moMath {\\md {\\mdPr {\\mbegChr [}{\\mendChr ]}}{\\me {\\mm "
        "{\\mmr {\\me {\\mr a}}{\\me {\\mr b}}}{\\mmr {\\me {\\mr c}}{\\me {\\mr "
        "d}}}}}}}}");
    QTest::newRow("accent bar groupChr")
        << QByteArray("{\\mmath {\\*\\moMath {\\macc {\\maccPr {\\mchr \\u8407\\'3f}}{\\me {\\mr "
                      "v}}}{\\mbar {\\mbarPr {\\mpos top}}{\\me {\\mr AB}}}{\\mgroupChr {\\me "
                      "{\\mr x+y}}}{\\mlimUpp {\\me {\\mr =}}{\\mlim {\\mr def}}}}}");
    QTest::newRow("radical with degree, param flag") << QByteArray(
        "{\\mmath {\\*\\moMath {\\mrad {\\mradPr {\\mdegHide0}}{\\mdeg {\\mr "
        "3}}{\\me {\\mr x}}}{\\msSubSup {\\me {\\mr x}}{\\msub {\\mr 1}}{\\msup "
        "{\\mr 2}}}{\\mf {\\mfPr {\\mtype lin}}{\\mnum {\\mr a}}{\\mden {\\mr b}}}}}");
    QTest::newRow("no math zone, other content kept") << QByteArray("{\\mmath San{\\x y}}");
    QTest::newRow("run words ending in a control symbol")
        << QByteArray("{\\mmath {\\*\\moMath {\\mr \\mnor \\'3o  x}{\\mr \\i\\'e0}}}");
    QTest::newRow("cut off inside unknown groups")
        << QByteArray("{\\mmath {\\*\\moMath {\\mr a}{\\mfoo {\\mbar {\\mbaz x");
    QTest::newRow("cut off after a backslash")
        << QByteArray("{\\mmath {\\*\\moMath {\\mr a}{\\mfoo {\\mbar x\\");
    QTest::newRow("text directly in an element")
        << QByteArray("{\\mmath {\\*\\moMath {\\mf jips{\\mnum {\\mr a}}{\\mden {\\mr b}}}}}");
    QTest::newRow("math zone cut off after a backslash") << QByteArray("{\\moMath {\\mr a}b\\");
    QTest::newRow("broken escape in a run")
        << QByteArray("{\\mmath {\\*\\moMath {\\mr \\i\\'f  x}{\\mr a\\'q b}}}");
    QTest::newRow("a control symbol space among a run's words")
        << QByteArray("{\\mmath {\\*\\moMath {\\mr \\ {\\mdegHide 1}}{\\mr x\\ y}}}");
    // Fuzz findings: a run's style word inside a group of formatting.
    QTest::newRow("style word in a formatting group") << QByteArray(
        "{\\mmath{\\*\\moMath{\\msSup{\\me{\\rtlch\\i \\'85\\mscr0\\msty2 x}}{\\msup 2}}}}");
    QTest::newRow("style word in a formatting group inside a run")
        << QByteArray("{\\mmath{\\*\\moMath{\\mr {\\i a\\msty1 b}\\mnor c}}}");
    QTest::newRow("binary data of one backslash in a formatting group")
        << QByteArray("{\\mmath{\\*\\moMath{\\rtlch\\bin1 \\af37 {\\mr x}}{\\mr y}}}");
    // A run's properties read in one place of the run and written in
    // another: the last one written must be the one read.
    QTest::newRow("property group in a formatting group inside a run")
        << QByteArray("{\\mmath{\\*\\moMath{\\mr\\mscr0 x}{\\rtlch\\f34 {\\mr{\\mrPr{\\mnor}}"
                      "{\\rtlch\\f34 \\mr{\\mrPr{\\mlit}{\\msty p}}+}}}}}");
    QTest::newRow("property group before a style word")
        << QByteArray("{\\mmath{\\*\\moMath{\\mr {\\mrPr{\\msty p}}\\msty2 x}}}");
    QTest::newRow("property group before normal text turned off")
        << QByteArray("{\\mmath{\\*\\moMath{\\mr {\\mrPr{\\mnor}}\\mnor0 x}}}");
    QTest::newRow("unknown style after a property group")
        << QByteArray("{\\mmath{\\*\\moMath{\\mr {\\mrPr{\\msty b}}\\msty9 x}}}");
    QTest::newRow("property group cut off by the end")
        << QByteArray("{\\mmath{\\*\\moMath{\\mbox{\\mboxPr{\\mnoBre on}{\\mc x");
    QTest::newRow("property group cut off after a backslash")
        << QByteArray("{\\mmath{\\*\\moMath{\\mbox{\\mboxPr{\\mc x\\");
    QTest::newRow("escaped text") << QByteArray(
        "{\\mmath {\\*\\moMath {\\mr \\{\\}\\\\}{\\mr \\mnor \\u1090\\'f2x}}}");
}

// Read, write, read: the model does not change and nothing is lost.
void TestFormulaModel::roundTrip()
{
    QFETCH(QByteArray, group);
    const Math::Formula first = OmathReader::read(group);
    QVERIFY(first.verbatim.isEmpty());
    const QByteArray written = OmathWriter::write(first);
    const Math::Formula second = OmathReader::read(written);
    QVERIFY2(second.lines == first.lines,
             qPrintable(Math::describe(first) + " / " + Math::describe(second) + " / " + written));
    QCOMPARE(second.paragraph, first.paragraph);
    // Written again, the bytes are stable.
    QCOMPARE(OmathWriter::write(second), written);
}

// An element, a property group or a run word the model does not know comes
// back in the written group.
void TestFormulaModel::unknownContentKept()
{
    const QByteArray group =
        "{\\mmath {\\*\\moMath {\\mfoo {\\mbar1 x}}{\\mf {\\mfPr {\\mctrlPr \\i\\f3 "
        "}{\\mtype skw}}{\\mnum {\\mr \\i\\f5 a}}{\\mden {\\mr b}}{\\mzzz y}}\\mweird "
        "{\\mr {\\mt c}}}{\\mmathx kept}}";
    const Math::Formula formula = OmathReader::read(group);
    QCOMPARE(Math::describe(formula), QStringLiteral("raw<{\\mfoo {\\mbar1 x}}> f[type=skw](a;b) "
                                                     "raw<\\mweird > c"));
    const QByteArray written = OmathWriter::write(formula);
    for (const char* piece : {"{\\mfoo {\\mbar1 x}}", "{\\mctrlPr \\i\\f3 }", "\\i\\f5 a",
                              "{\\mzzz y}", "\\mweird", "{\\mmathx kept}"})
        QVERIFY2(written.contains(piece), piece);
    QVERIFY(OmathReader::read(written).lines == formula.lines);
}

void TestFormulaModel::limits_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<bool>("verbatim");
    QByteArray deep = "{\\mmath {\\*\\moMath ";
    for (int i = 0; i < 200; ++i)
        deep += "{\\mf {\\mnum ";
    deep += "{\\mr x}";
    for (int i = 0; i < 200; ++i)
        deep += "}{\\mden {\\mr 2}}}";
    deep += "}}";
    QTest::newRow("nesting beyond the cap") << deep << true;
    const QByteArray texts = "{\\mmath {\\*\\moMath {\\mr " + QByteArray("{\\mt ").repeated(5000) +
                             "x" + QByteArray(5000, '}') + "}}}";
    QTest::newRow("text groups nested beyond the cap") << texts << true;
    QByteArray wide = "{\\mmath {\\*\\moMath ";
    for (int i = 0; i < OmathReader::maxNodes + 10; ++i)
        wide += "{\\mr a}";
    wide += "}}";
    QTest::newRow("too many runs") << wide << true;
    QByteArray cut = "{\\mmath {\\*\\moMath {\\mf {\\mnum {\\mr a";
    QTest::newRow("cut off") << cut << false;
    QTest::newRow("binary data cut off")
        << QByteArray("{\\mmath {\\*\\moMath {\\mr a}{\\mfoo \\bin20 xy") << true;
    QTest::newRow("stray close") << QByteArray("{\\mmath {\\*\\moMath {\\mr a}}}}}}") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// Beyond the caps the group is kept whole and written back unchanged; a group
// cut off by the end of input is read as far as it goes.
void TestFormulaModel::limits()
{
    QFETCH(QByteArray, group);
    QFETCH(bool, verbatim);
    const Math::Formula formula = OmathReader::read(group);
    QCOMPARE(!formula.verbatim.isEmpty(), verbatim);
    if (verbatim)
        QCOMPARE(OmathWriter::write(formula), group);
    else if (!group.isEmpty())
        QVERIFY(!formula.lines.empty());
}

void TestFormulaModel::findGroupsInDocument()
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\*\\mmathPr{\\mdispDef1}}\\pard a "
                           "{\\mmath {\\*\\moMath {\\mr x}}}{\\mmathPict {\\pict}} b "
                           "{\\*\\mmath {\\*\\moMath {\\mr y}}}\\par}";
    const auto groups = OmathReader::findGroups(rtf);
    QCOMPARE(groups.size(), std::size_t(2));
    QCOMPARE(groups[0], QByteArray("{\\mmath {\\*\\moMath {\\mr x}}}"));
    QCOMPARE(Math::describe(OmathReader::read(groups[1])), QStringLiteral("y"));
    QCOMPARE(OmathReader::documentCodepage(rtf), 1251);
}

QTEST_GUILESS_MAIN(TestFormulaModel)
#include "TestFormulaModel.moc"

void TestFormulaModel::wordFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("linear");
    // Formulas as Word writes them (runs in groups of character formatting,
    // \mctrlPr in every element, the math settings, a picture for readers
    // without Office Math), one construct a file, and the linear text each
    // reads as.
    auto row = [](const char* file, const char* linear) {
        QTest::newRow(file) << QStringLiteral("word/%1.rtf").arg(QLatin1String(file))
                            << QString::fromUtf8(linear);
    };
    row("fraction", "\\frac{a+b}{2}");
    row("fraction_types", "\\sfrac{1}{2}+\\lfrac{x}{y}+\\stack{n}{k}");
    row("binomial", "\\binom{n}{k}");
    row("scripts", "x^{2}+a_{1}+x_{i}^{2}");
    row("prescripts", "{}_{92}^{238}{U}");
    row("radicals", "\\sqrt{x}+\\sqrt[3]{8}");
    row("nary", "\\sum_{i = 1}^{n}{i}+\\oiiint{F}+\\int\\limits_{D}{f}");
    row("delimiters", "\\left\\llbracket x \\right\\rrbracket+\\left\\|v \\right\\|+"
                      "\\left\\langle a \\middle| b \\right\\rangle+\\left[t \\right.");
    row("functions", "\\sin{x}+\\lim_{n \\to \\infty}{a_{n}}");
    row("group_characters",
        "\\overbrace{a+b}^{n}+\\underbrace{c+d}_{m}+\\overbrace[chr=\u2192]{AB}");
    row("accents_bars", "\\vec{a}+\\hat{x}+\\overline{AB}+\\underline{y}");
    row("border_boxes", "\\boxed{E = m}+\\cancel{x}+\\boxed[hideTop,strikeH]{y}");
    row("box_phantom", "\\box[opEmu]{==}+\\phantom{x}+\\vphantom{y}");
    row("matrix", "\\left[\\begin{array}{lr} 1 & 22 \\\\ 333 & 4 \\end{array} \\right]");
    row("system", "\\begin{cases} x+y = 5 \\\\ x-y = 1 \\end{cases}");
    row("limits", "\\underset{k}{\\mathrm{max}}+\\overset{\\mathrm{def}}{=}");
    row("runs", "x\\text{ \u043C/\u0441}+y\\boldsymbol{F}\\pi z q_{2}\U0001D44E");
    row("paragraph", "a = 1 \\\\ b^{2}");
    // A hyphen-minus stays one (the layout draws it as a minus); a run of
    // letters with a Greek one stays one run; the bytes of a font with a code
    // page of its own are read in it; braces and brackets in a run are signs;
    // letters as a delimiter's characters stay its characters.
    row("hyphen", "a\\hyphen b");
    row("letters", "\\mathit{n\u03C0x}+ab");
    row("greek_codepage", "\\mathit{\u0393\u03B1}");
    row("braces", "\\{[]()\\}");
    row("delimiter_chars", "\\left\\chr{A}x \\middle\\chr{B} y \\middle\\chr{B} z \\right\\chr{C}");
}

// Each reads whole, writes back as the same model, and its linear text reads
// as the same elements: what the formula dialog shows inserts the same formula.
void TestFormulaModel::wordFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, linear);
    const QByteArray rtf = readData(file);
    QVERIFY(!rtf.isEmpty());
    QCOMPARE(OmathReader::findGroups(rtf).size(), std::size_t(1));
    const Math::Formula formula = firstFormula(rtf);
    QVERIFY(formula.verbatim.isEmpty());
    QVERIFY(formula.picture.startsWith("{\\mmathPict"));
    // A copy written as .docx holds the same formula.
    QTextDocument doc;
    DocumentFile::read(doc, rtf, QStringLiteral("formula.rtf"));
    const Math::Formula copied = firstFormula(
        DocumentFile::encode(doc, QStringLiteral("copy.docx")), QStringLiteral("copy.docx"));
    QCOMPARE(Math::describe(copied, true), Math::describe(formula, true));
    const QString described = Math::describe(formula);
    QVERIFY2(!described.contains(QLatin1String("raw<")), qPrintable(described));
    QCOMPARE(LinearNotation::write(formula), linear);

    const QByteArray written = OmathWriter::write(formula);
    const Math::Formula again = OmathReader::read(written);
    QVERIFY2(again.lines == formula.lines, written.constData());
    QCOMPARE(OmathWriter::write(again), written);
    // The formatting Word wrote goes back out with the runs.
    QVERIFY(written.contains("\\insrsid10235636"));

    const auto parsed = LinearNotation::parse(linear);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(Math::describe(parsed.formula, true), Math::describe(formula, true));
    QCOMPARE(characters(parsed.formula), characters(formula));
    QCOMPARE(characters(copied), characters(formula));
}

// Runs inside groups of formatting, at any depth, and text written straight
// into an argument are read as runs; a formatting group with nothing of
// math in it stays as it was.
void TestFormulaModel::formattingGroups()
{
    const QByteArray group =
        "{\\mmath{\\*\\moMath{\\rtlch\\fcs1 \\af37 {\\ltrch\\b\\f34 {\\mr\\mscr0 F}{\\mr "
        "\\msty0 =}}}{\\msSub{\\me{\\i\\f34 m}}{\\msub{\\f34 2}}}{\\f34\\insrsid5 }"
        "{\\field{\\*\\fldinst x}}{\\mr\\mscr0\\msty2 {\\i\\f34 a}{\\b b}}}}";
    const Math::Formula formula = OmathReader::read(group);
    QCOMPARE(
        Math::describe(formula, true),
        QStringLiteral("b:F = sSub(m;2) raw<{\\f34\\insrsid5 }> raw<{\\field{\\*\\fldinst x}}> "
                       "ab"));
    const Math::Node& f = formula.lines.front().front();
    QCOMPARE(f.runWords, QByteArray("\\rtlch\\fcs1\\af37\\ltrch\\b\\f34\\mscr0"));
    const QByteArray written = OmathWriter::write(formula);
    QVERIFY(OmathReader::read(written).lines == formula.lines);

    // A run's text group with formatting groups inside: their text is the
    // run's, their words stay with the run.
    const Math::Formula text =
        OmathReader::read("{\\mmath{\\*\\moMath{\\mr{\\mt a{\\i\\f34 b{\\f35 c}}d}}}}");
    QCOMPARE(Math::describe(text), QStringLiteral("abcd"));
    QCOMPARE(text.lines.front().front().runWords, QByteArray("\\i\\f34\\f35"));
    QVERIFY(OmathReader::read(OmathWriter::write(text)).lines == text.lines);
}

// \\'hh bytes are read in the code page of the font they are in: where the
// group begins, a listed font's after its \\fN, the document's for a font
// not listed; a group's font ends with the group.
void TestFormulaModel::codepagesByFont()
{
    const OmathReader::Codepages codepages = OmathReader::codepagesOf("1251 1252 5=1253 bad 6=x");
    QCOMPARE(codepages.start, 1251);
    QCOMPARE(codepages.document, 1252);
    QCOMPARE(codepages.fonts, (std::map<int, int>{{5, 1253}}));
    const Math::Formula formula =
        OmathReader::read("{\\mmath{\\*\\moMath{\\mr \\'e0}{\\mr\\f5 \\'e0}{\\mr\\f7 \\'e0}"
                          "{\\mr {\\f5 \\'e1}\\'e1}{\\mr \\u1073\\'e0}}}",
                          codepages);
    QCOMPARE(Math::describe(formula), QString::fromUtf8("а ΰ à αб б"));
    // Without code pages kept, the bytes are Windows-1252 as before.
    QCOMPARE(OmathReader::codepagesOf({}).start, 1252);
}
