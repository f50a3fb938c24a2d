// The linear notation: typed text to the model, through RTF, and back to text.
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"
#include "formula/OmathWriter.h"

#include <QFile>
#include <QtTest>

// Exercises the linear notation in both directions. Qt Test runs each slot once per row of the
// table built by its `_data` namesake, and the rows share nothing but the column names.
// `constructs()` takes typed text through the model and RTF and back, `errors()` checks refusals,
// and `samples()` starts from stored RTF files instead of typed text. The last slot has no table
// and builds its own long input.
class TestLinearNotation : public QObject
{
    Q_OBJECT

private slots:
    void constructs_data();
    void constructs();
    void errors_data();
    void errors();
    void samples_data();
    void samples();
    void longRunKeepsItsCommandsApart();
};

// Each row gives typed text, the structure it must parse to, and the text the writer must give
// back. The third need not equal the first: `x^2_1` comes back as `x_{1}^{2}`. It must still parse
// to the same structure, so a change to the writer's spacing or braces means changing the third
// column alone.
void TestLinearNotation::constructs_data()
{
    QTest::addColumn<QString>("linear");
    // Arguments are separated by `;`, matrix rows by `//`, and properties stand in square
    // brackets. Some properties the model carries are not printed here, so for those only the
    // `written` column shows that they survived.
    QTest::addColumn<QString>("structure"); // canonical structure of the model
    QTest::addColumn<QString>("written");   // the model written back as linear text

    // The three values are streamed in the order of the columns above. All are QString, because Qt
    // Test checks each value's type against its column.
    auto row = [](const char* name, const QString& linear, const QString& structure,
                  const QString& written) {
        QTest::newRow(name) << linear << structure << written;
    };
    row("fraction", QStringLiteral("\\frac{a}{b}"), QStringLiteral("f(a;b)"),
        QStringLiteral("\\frac{a}{b}"));
    row("linear and skewed fraction", QStringLiteral("\\lfrac{1}{2}+\\sfrac{3}{4}"),
        QStringLiteral("f[type=lin](1;2) + f[type=skw](3;4)"),
        QStringLiteral("\\lfrac{1}{2}+\\sfrac{3}{4}"));
    row("power", QStringLiteral("x^{2}"), QStringLiteral("sSup(x;2)"), QStringLiteral("x^{2}"));
    // A script binds to the last letter only: `ax^2` is `a` followed by `sSup(x;2)`. The writer
    // puts a space between the two so that the split is visible in the text.
    row("power of one letter of a word", QStringLiteral("ax^2"), QStringLiteral("a sSup(x;2)"),
        QStringLiteral("a x^{2}"));
    row("index", QStringLiteral("x_{1}"), QStringLiteral("sSub(x;1)"), QStringLiteral("x_{1}"));
    row("index and power", QStringLiteral("x_{1}^{2}"), QStringLiteral("sSubSup(x;1;2)"),
        QStringLiteral("x_{1}^{2}"));
    // The order of typing is not kept. Both orders give one `sSubSup` with the index first, and
    // the writer puts out the index first.
    row("power and index swapped", QStringLiteral("x^2_1"), QStringLiteral("sSubSup(x;1;2)"),
        QStringLiteral("x_{1}^{2}"));
    // The braces make the whole bracketed sum the base. The round brackets inside stay ordinary
    // characters, unlike those of `\left( ... \right)`, which become a `d` element.
    row("group base", QStringLiteral("{(a+b)}^{n}"), QStringLiteral("sSup(( a + b );n)"),
        QStringLiteral("{(a+b)}^{n}"));
    // A root without a degree still has two arguments: the first is empty and `degHide=1` marks
    // it, so the radicand is second in both forms of root.
    row("square root", QStringLiteral("\\sqrt{x}"), QStringLiteral("rad[degHide=1](;x)"),
        QStringLiteral("\\sqrt{x}"));
    row("cube root", QStringLiteral("\\sqrt[3]{x}"), QStringLiteral("rad(3;x)"),
        QStringLiteral("\\sqrt[3]{x}"));
    row("root of degree n+1", QStringLiteral("\\sqrt[n+1]{a}"), QStringLiteral("rad(n + 1;a)"),
        QStringLiteral("\\sqrt[n+1]{a}"));
    row("sum", QStringLiteral("\\sum_{i=1}^{n} i^{2}"),
        QStringLiteral("nary[chr=\u2211](i = 1;n;sSup(i;2))"),
        QStringLiteral("\\sum_{i = 1}^{n}{i^{2}}"));
    // Missing limits leave their places empty and set `subHide` and `supHide`. The body is
    // therefore the third argument whether or not there are limits.
    row("product without limits", QStringLiteral("\\prod a_k"),
        QStringLiteral("nary[chr=\u220F,subHide=1,supHide=1](;;sSub(a;k))"),
        QStringLiteral("\\prod{a_{k}}"));
    // The body of the integral runs up to the `=`, so `f(x) dx` is inside and `F(b)` outside. The
    // writer puts the body in braces, which makes that end explicit. No `chr` is printed for the
    // plain integral sign, while the other operators name theirs.
    row("integral", QStringLiteral("\\int_{a}^{b} f(x) dx = F(b)"),
        QStringLiteral("nary(a;b;f ( x ) dx) = F ( b )"),
        QStringLiteral("\\int_{a}^{b}{f(x)dx} = F(b)"));
    row("double integral", QStringLiteral("\\iint_{D} f"),
        QStringLiteral("nary[chr=\u222C,supHide=1](D;;f)"), QStringLiteral("\\iint_{D}{f}"));
    row("contour integral", QStringLiteral("\\oint_{C} dz"),
        QStringLiteral("nary[chr=\u222E,supHide=1](C;;dz)"), QStringLiteral("\\oint_{C}{dz}"));
    // A limit is a function whose name is itself a `limLow` element, with the condition below
    // `lim`. The argument is the whole fraction, and `\sin x` inside it is a function of its own.
    row("limit", QStringLiteral("\\lim_{x \\to 0} \\frac{\\sin x}{x}"),
        QStringLiteral("func(limLow(lim;x \u2192 0);f(func(sin;x);x))"),
        QStringLiteral("\\lim_{x \\to 0}{\\frac{\\sin{x}}{x}}"));
    // An argument without braces ends at the `+`: `\cos 2x` takes both `2` and `x`. A script typed
    // after the name belongs to the name, so `\sin^{2}` gives `sSup(sin;2)` as the function's name
    // and not a power of the result.
    row("functions", QStringLiteral("\\cos 2x + \\log_{2} 8 + \\sin^{2}(a+b)"),
        QStringLiteral("func(cos;2 x) + func(sSub(log;2);8) + func(sSup(sin;2);( a + b ))"),
        QStringLiteral("\\cos{2 x}+\\log_{2}{8}+\\sin^{2}{(a+b)}"));
    row("round brackets", QStringLiteral("\\left( a+b \\right)"), QStringLiteral("d(a + b)"),
        QStringLiteral("\\left(a+b \\right)"));
    row("square brackets", QStringLiteral("\\left[ x \\right]"),
        QStringLiteral("d[begChr=[,endChr=]](x)"), QStringLiteral("\\left[x \\right]"));
    row("curly brackets", QStringLiteral("\\left\\{ 1, 2 \\right\\}"),
        QStringLiteral("d[begChr={,endChr=}](1 , 2)"), QStringLiteral("\\left\\{1 , 2 \\right\\}"));
    // A script after `\right` applies to the whole bracketed element. The writer then wraps that
    // element in braces to keep it as the base.
    row("bars", QStringLiteral("\\left| x \\right|^{2}"),
        QStringLiteral("sSup(d[begChr=|,endChr=|](x);2)"),
        QStringLiteral("{\\left|x \\right|}^{2}"));
    // The dot stands for an absent bracket, which the model holds as an empty `begChr`. It is
    // written back as a dot, since `\left` must be followed by a delimiter.
    row("one side missing", QStringLiteral("\\left. f \\right|_{a}"),
        QStringLiteral("sSub(d[begChr=,endChr=|](f);a)"),
        QStringLiteral("{\\left.f \\right|}_{a}"));
    // `\middle` splits the contents into separate arguments, `a` and `b`, instead of leaving a bar
    // among the characters.
    row("separator", QStringLiteral("\\left\\langle a \\middle| b \\right\\rangle"),
        QStringLiteral("d[begChr=\u27E8,endChr=\u27E9](a;b)"),
        QStringLiteral("\\left\\langle a \\middle| b \\right\\rangle"));
    row("matrix", QStringLiteral("\\begin{matrix} a & b \\\\ c & d \\end{matrix}"),
        QStringLiteral("m(a;b // c;d)"),
        QStringLiteral("\\begin{matrix} a & b \\\\ c & d \\end{matrix}"));
    // The `\\` after the last row ends that row without opening an empty third one, and the writer
    // leaves it out.
    row("pmatrix", QStringLiteral("\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\\\ \\end{pmatrix}"),
        QStringLiteral("d(m(1;0 // 0;1))"),
        QStringLiteral("\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\end{pmatrix}"));
    // The second row has one cell against three in the first, so it is filled with two empty
    // cells: `4;;`. The padding is part of the model and is written out as empty cells.
    row("bmatrix, ragged rows padded",
        QStringLiteral("\\begin{bmatrix} 1 & 2 & 3 \\\\ 4 \\end{bmatrix}"),
        QStringLiteral("d[begChr=[,endChr=]](m(1;2;3 // 4;;))"),
        QStringLiteral("\\begin{bmatrix} 1 & 2 & 3 \\\\ 4 &  &  \\end{bmatrix}"));
    row("vmatrix", QStringLiteral("\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix}"),
        QStringLiteral("d[begChr=|,endChr=|](m(a;b // c;d))"),
        QStringLiteral("\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix}"));
    // A system is an equation array inside a `d` element with a left brace and an empty right
    // side. The typed hyphen becomes the minus sign U+2212 in the model and is written as a hyphen
    // again.
    row("system", QStringLiteral("\\begin{cases} x+y=5 \\\\ x-y=1 \\end{cases}"),
        QStringLiteral("d[begChr={,endChr=](eqArr(x + y = 5;x \u2212 y = 1))"),
        QStringLiteral("\\begin{cases} x+y = 5 \\\\ x-y = 1 \\end{cases}"));
    // Here `&` does not split cells: it stays in the equation as a character, and the writer
    // escapes it as `\&`. Both spellings parse to the same structure.
    row("system with alignment",
        QStringLiteral("\\begin{cases} x & x>0 \\\\ -x & x<0 \\end{cases}"),
        QStringLiteral("d[begChr={,endChr=](eqArr(x & x > 0;\u2212 x & x < 0))"),
        QStringLiteral("\\begin{cases} x\\&x > 0 \\\\ -x\\&x < 0 \\end{cases}"));
    row("overline", QStringLiteral("\\overline{AB}"), QStringLiteral("bar[pos=top](AB)"),
        QStringLiteral("\\overline{AB}"));
    row("vector, hat, dot", QStringLiteral("\\vec{a} + \\hat{x} + \\dot{v}"),
        QStringLiteral("acc[chr=\u20D7](a) + acc(x) + acc[chr=\u0307](v)"),
        QStringLiteral("\\vec{a}+\\hat{x}+\\dot{v}"));
    // A script on a brace is not a `sSub`: it becomes `limLow` around the `groupChr`, placing `n`
    // under the brace. A brace without a script stays a bare `groupChr`.
    row("braces over and under", QStringLiteral("\\underbrace{a+b}_{n} \\overbrace{c}"),
        QStringLiteral("limLow(groupChr(a + b);n) groupChr[chr=\u23DE,pos=top](c)"),
        QStringLiteral("\\underbrace{a+b}_{n}\\overbrace{c}"));
    row("text with Cyrillic", QStringLiteral("v = 5 \\text{ м/с}"),
        QStringLiteral("v = 5 \" м/с\""), QStringLiteral("v = 5\\text{ м/с}"));
    row("Greek letters", QStringLiteral("\\alpha + \\beta = \\pi \\Omega"),
        QStringLiteral("\u03B1 + \u03B2 = \u03C0 \u03A9"),
        QStringLiteral("\\alpha+\\beta = \\pi\\Omega"));
    // The writer sets relations such as `\le` and `\in` off with spaces and lets other signs
    // touch, as in `\pm\mp\cdot`. The backslash of the next command is enough to end the one
    // before it.
    row("signs",
        QStringLiteral("\\le \\ge \\ne \\approx \\pm \\mp \\cdot \\times \\div \\infty "
                       "\\to \\in \\notin \\subset \\cup \\cap \\angle \\perp "
                       "\\parallel \\degree"),
        QStringLiteral("\u2264 \u2265 \u2260 \u2248 \u00B1 \u2213 \u22C5 \u00D7 \u00F7 \u221E "
                       "\u2192 \u2208 \u2209 \u2282 \u222A \u2229 \u2220 \u22A5 \u2225 \u00B0"),
        QStringLiteral("\\le \\ge \\ne \\approx \\pm\\mp\\cdot\\times\\div\\infty \\to \\in "
                       "\\notin \\subset \\cup\\cap\\angle \\perp \\parallel \\degree"));
    row("escaped signs", QStringLiteral("\\{ a \\} \\% \\&"), QStringLiteral("{ a } % &"),
        QStringLiteral("\\{a\\}\\%\\&"));
    row("upright and bold", QStringLiteral("\\mathrm{d}x + \\mathbf{F}"),
        QStringLiteral("rm:d x + b:F"), QStringLiteral("\\mathrm{d}x+\\mathbf{F}"));
    row("spaces typed as commands, one at the end", QStringLiteral("a\\,b\\ "),
        QStringLiteral("a \u2009 b \u00A0"), QStringLiteral("a\\,b\\ "));
    // A comma directly between digits stays in the number, so `3,14` is one piece. In the curly
    // brackets row above, `1, 2` has a space after the comma and gives three.
    row("decimal numbers", QStringLiteral("3,14 + 2.5"), QStringLiteral("3,14 + 2.5"),
        QStringLiteral("3,14+2.5"));
    row("two lines", QStringLiteral("a=1 \\\\ b=2"), QStringLiteral("a = 1 \\\\ b = 2"),
        QStringLiteral("a = 1 \\\\ b = 2"));
    row("binomial", QStringLiteral("\\binom{n}{k}"), QStringLiteral("d(f[type=noBar](n;k))"),
        QStringLiteral("\\binom{n}{k}"));
    row("quadratic", QStringLiteral("x_{1,2} = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}"),
        QStringLiteral(
            "sSub(x;1,2) = f(\u2212 b \u00B1 rad[degHide=1](;sSup(b;2) \u2212 4 ac);2 a)"),
        QStringLiteral("x_{1,2} = \\frac{-b\\pm\\sqrt{b^{2}-4 ac}}{2 a}"));
    // Constructs of formulas written by Word that have no TeX command of their
    // own: each is written so that it reads back as the same element.
    row("white square brackets", QStringLiteral("\\left\\llbracket a \\right\\rrbracket"),
        QStringLiteral("d[begChr=\u27E6,endChr=\u27E7](a)"),
        QStringLiteral("\\left\\llbracket a \\right\\rrbracket"));
    // A bracket character with no command of its own may follow `\left` or `\right` directly, and
    // the writer puts it out the same way.
    row("norm and any bracket character",
        QStringLiteral("\\left\\| v \\right\\| + \\left\u27EA x \\right\u27EB"),
        QStringLiteral("d[begChr=\u2016,endChr=\u2016](v) + d[begChr=\u27EA,endChr=\u27EB](x)"),
        QStringLiteral("\\left\\|v \\right\\|+\\left\u27EAx \\right\u27EB"));
    row("triple and surface integrals",
        QStringLiteral("\\iiint_{V} f + \\oiint_{S} g + \\oiiint h"),
        QStringLiteral("nary[chr=\u222D,supHide=1](V;;f) + nary[chr=\u222F,supHide=1](S;;g) + "
                       "nary[chr=\u2230,subHide=1,supHide=1](;;h)"),
        QStringLiteral("\\iiint_{V}{f}+\\oiint_{S}{g}+\\oiiint{h}"));
    // The structure of `\int\limits` prints like that of a plain integral, so only the `written`
    // column shows that the placement of the limits is kept.
    row("any operator, limits placed",
        QStringLiteral("\\bigop{\u2A09}_{i} A_i + \\int\\limits_{0}^{1} x"),
        QStringLiteral("nary[chr=\u2A09,supHide=1](i;;sSub(A;i)) + nary(0;1;x)"),
        QStringLiteral("\\bigop{\u2A09}_{i}{A_{i}}+\\int\\limits_{0}^{1}{x}"));
    // Both are fractions of type `noBar`. The surrounding `d` element is what makes the first a
    // `\binom`; without it the writer uses `\stack`.
    row("fractions without a bar", QStringLiteral("\\binom{n}{k} + \\stack{a}{b}"),
        QStringLiteral("d(f[type=noBar](n;k)) + f[type=noBar](a;b)"),
        QStringLiteral("\\binom{n}{k}+\\stack{a}{b}"));
    // `\smash` keeps its content visible and zeroes its height and depth, while `\vphantom` hides
    // the content and zeroes its width. A name in square brackets adds a property to those the
    // command sets.
    row("phantoms", QStringLiteral("\\phantom{x} \\smash{y} \\vphantom[transp]{z}"),
        QStringLiteral("phant[show=0](x) phant[zeroAsc=1,zeroDesc=1](y) "
                       "phant[show=0,zeroWid=1,transp=1](z)"),
        QStringLiteral("\\phantom{x}\\smash{y}\\vphantom[transp]{z}"));
    // The empty group marks scripts that come before their base. The arguments are index, power,
    // then the base `U`.
    row("scripts before the base", QStringLiteral("{}_{92}^{238}{U}"),
        QStringLiteral("sPre(92;238;U)"), QStringLiteral("{}_{92}^{238}{U}"));
    // Options in square brackets override what the command implies, here the character and
    // `vertJc`. The structure does not print `vertJc`, so the `written` column is what checks it.
    row("group characters",
        QStringLiteral("\\overbrace{a+b}^{n} + \\underbracket{c} + "
                       "\\underbrace[chr=\u2192,vertJc=top]{x}"),
        QStringLiteral("limUpp(groupChr[chr=\u23DE,pos=top](a + b);n) + groupChr[chr=\u23B5](c) + "
                       "groupChr[chr=\u2192](x)"),
        QStringLiteral("\\overbrace{a+b}^{n}+\\underbracket{c}+"
                       "\\underbrace[chr=\u2192,vertJc=top]{x}"));
    // A cancelled expression is a `borderBox` with all four sides hidden and a diagonal strike;
    // `\xcancel` adds the other diagonal. The options of `\boxed` name the sides to hide and the
    // strikes to draw.
    row("boxes with hidden sides and strikes",
        QStringLiteral("\\cancel{x} + \\boxed[hideTop,strikeH]{y} + \\xcancel{z}"),
        QStringLiteral("borderBox[hideTop=1,hideBot=1,hideLeft=1,hideRight=1,strikeBLTR=1](x) + "
                       "borderBox[hideTop=1,strikeH=1](y) + "
                       "borderBox[hideTop=1,hideBot=1,hideLeft=1,hideRight=1,strikeBLTR=1,"
                       "strikeTLBR=1](z)"),
        QStringLiteral("\\cancel{x}+\\boxed[hideTop,strikeH]{y}+\\xcancel{z}"));
    row("box", QStringLiteral("\\box{a} \\box[opEmu]{=}"), QStringLiteral("box(a) box(=)"),
        QStringLiteral("\\box{a}\\box[opEmu]{=}"));
    // Column alignment is absent from the structure, which looks like that of a plain matrix. The
    // `{lr}` in the `written` column shows that it passed through RTF.
    row("matrix with aligned columns",
        QStringLiteral("\\begin{array}{lr} 1 & 22 \\\\ 333 & 4 \\end{array}"),
        QStringLiteral("m(1;22 // 333;4)"),
        QStringLiteral("\\begin{array}{lr} 1 & 22 \\\\ 333 & 4 \\end{array}"));
    row("accent of any character", QStringLiteral("\\accent{\u0311}{a}"),
        QStringLiteral("acc[chr=\u0311](a)"), QStringLiteral("\\accent{\u0311}{a}"));
    row("the issue's example", QStringLiteral("\\frac{a+b}{c^{2}} \\le \\sqrt{x_{1}}"),
        QStringLiteral("f(a + b;sSup(c;2)) \u2264 rad[degHide=1](;sSub(x;1))"),
        QStringLiteral("\\frac{a+b}{c^{2}} \\le \\sqrt{x_{1}}"));
}

// linear -> model -> RTF -> model -> linear: the elements stay the same.
void TestLinearNotation::constructs()
{
    QFETCH(QString, linear);
    QFETCH(QString, structure);
    QFETCH(QString, written);
    const auto parsed = LinearNotation::parse(linear);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(Math::describe(parsed.formula, true), structure);

    const QByteArray rtf = OmathWriter::write(parsed.formula);
    const Math::Formula read = OmathReader::read(rtf);
    // The models themselves are compared here, not their descriptions, and a mismatch prints the
    // RTF that was read.
    QVERIFY2(read.lines == parsed.formula.lines, rtf.constData());

    // The text is written from the model read out of RTF, not from the parsed one, so a property
    // lost on the way would change it.
    const QString again = LinearNotation::write(read);
    QCOMPARE(again, written);
    // The written text often differs from what was typed, so it is parsed again to show that it
    // still means the same structure.
    const auto reparsed = LinearNotation::parse(again);
    QVERIFY2(reparsed.ok(), qPrintable(reparsed.error));
    QCOMPARE(Math::describe(reparsed.formula, true), structure);
}

// Positions are zero-based offsets into the typed text. For something left open it is the opening
// sign: in `\frac{a}{b` that is the second brace, at 8. For a missing argument it is where the
// argument should begin, so `x^` gives 2, the length of the text.
void TestLinearNotation::errors_data()
{
    QTest::addColumn<QString>("linear");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << 0 << QStringLiteral("формула пуста");
    QTest::newRow("unclosed brace")
        << QStringLiteral("\\frac{a}{b") << 8 << QStringLiteral("не закрыта фигурная скобка");
    QTest::newRow("stray brace") << QStringLiteral("a+b}") << 3
                                 << QStringLiteral("лишняя закрывающая скобка");
    QTest::newRow("unknown command")
        << QStringLiteral("x \\foo y") << 2 << QStringLiteral("неизвестная команда «\\foo»");
    QTest::newRow("missing argument")
        << QStringLiteral("x^") << 2 << QStringLiteral("после «^» нужен аргумент");
    QTest::newRow("double superscript")
        << QStringLiteral("x^2^3") << 3 << QStringLiteral("два верхних индекса подряд");
    QTest::newRow("script without base")
        << QStringLiteral("_1") << 0 << QStringLiteral("индекс «_» без основания");
    QTest::newRow("left without right")
        << QStringLiteral("a \\left( b") << 2 << QStringLiteral("«\\left» без парной «\\right»");
    QTest::newRow("right without left")
        << QStringLiteral("a \\right)") << 2 << QStringLiteral("«\\right» без парной «\\left»");
    // The blank after `\left` is skipped before a bracket is looked for, so the error stands at
    // the `x`, offset 6, and not at 5.
    QTest::newRow("bad delimiter") << QStringLiteral("\\left x \\right)") << 6
                                   << QStringLiteral("после «\\left» нужна скобка");
    QTest::newRow("unknown property") << QStringLiteral("\\boxed[hideTop,foo]{x}") << 15
                                      << QStringLiteral("у команды «\\boxed» нет свойства «foo»");
    QTest::newRow("unclosed properties") << QStringLiteral("\\phantom[show{x}") << 8
                                         << QStringLiteral("не закрыта квадратная скобка «[»");
    // The place is the brace that opens the column list, offset 13, not the letter `x` at 15; the
    // message names the letter.
    QTest::newRow("bad column") << QStringLiteral("\\begin{array}{lx} 1 \\end{array}") << 13
                                << QStringLiteral("столбец «x»");
    QTest::newRow("unknown environment") << QStringLiteral("\\begin{foo} a \\end{foo}") << 0
                                         << QStringLiteral("неизвестное окружение «foo»");
    QTest::newRow("begin without end") << QStringLiteral("\\begin{matrix} a & b") << 0
                                       << QStringLiteral("без парного «\\end{matrix}»");
    QTest::newRow("end mismatch") << QStringLiteral("\\begin{matrix} a \\end{cases}") << 17
                                  << QStringLiteral("закрыт командой «\\end{cases}»");
    QTest::newRow("ampersand outside")
        << QStringLiteral("a & b") << 2 << QStringLiteral("знак «&» вне матрицы");
    QTest::newRow("unclosed text")
        << QStringLiteral("\\text{abc") << 5 << QStringLiteral("не закрыт текст");
    QString deep;
    // None of the hundred braces is closed, so the nesting limit has to be reported before the
    // parser can complain of an unclosed brace.
    for (int i = 0; i < 100; ++i)
        deep += QStringLiteral("\\frac{");
    QTest::newRow("too deep") << deep << -1 << QStringLiteral("слишком глубокая вложенность");
    // One character over the limit; the error stands at the first character that does not fit.
    QTest::newRow("too long") << QString(LinearNotation::maxLength + 1, QLatin1Char('x'))
                              << LinearNotation::maxLength
                              << QStringLiteral("формула слишком длинная");
}

// Each error names its place, counted from 1 in the message.
void TestLinearNotation::errors()
{
    QFETCH(QString, linear);
    QFETCH(int, position);
    QFETCH(QString, message);
    const auto result = LinearNotation::parse(linear);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    // A position of -1 in the table skips this check only; the prefix below is still compared with
    // the position the parser reported.
    if (position >= 0) // the depth error stands where the cap is passed
        QCOMPARE(result.position, position);
    // The message counts from 1 while `position` counts from 0, so an error at offset 8 reads as
    // position 9.
    QVERIFY2(result.error.startsWith(
                 QStringLiteral("Ошибка в формуле, позиция %1: ").arg(result.position + 1)),
             qPrintable(result.error));
    // A failed parse returns no lines at all, not the part read before the error.
    QVERIFY(result.formula.lines.empty());
}

void TestLinearNotation::samples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("linear");
    QTest::newRow("quadratic") << "quadratic.rtf"
                               << QStringLiteral("x_{1,2} = \\frac{-b\\pm\\sqrt{b^{2}-4 ac}}{2 a}");
    // In this file `sin` is plain letters and not a function element, so it is written without a
    // backslash, while `lim` comes back as a command.
    QTest::newRow("limit") << "limit.rtf" << QStringLiteral("\\frac{\\lim_{x \\to 0}{sin x}}{x}");
    QTest::newRow("system") << "system.rtf"
                            << QStringLiteral("\\begin{cases} x+y = 5 \\\\ x-y = 1 \\end{cases}");
    // The degree sign here is a ring raised as a power, hence `90^{\circ}` and not `\degree`. The
    // blank before the word lies inside `\text` and is kept.
    QTest::newRow("greek_text") << "greek_text.rtf"
                                << QStringLiteral("\\alpha+\\beta = 90^{\\circ}\\text{ градусов}");
}

// LibreOffice's formulas written as linear text read back into the same elements.
void TestLinearNotation::samples()
{
    QFETCH(QString, file);
    QFETCH(QString, linear);
    QFile in(QStringLiteral(VARNOQ_TEST_DATA "/formula/") + file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray rtf = in.readAll();
    // Only the first formula group of the file is used, so a sample must contain at least one.
    const Math::Formula formula = OmathReader::read(OmathReader::findGroups(rtf).front());
    QCOMPARE(LinearNotation::write(formula), linear);
    const auto parsed = LinearNotation::parse(linear);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    // Descriptions are compared here, not `lines` as in `constructs()`, so a difference that
    // `describe()` does not print would pass.
    QCOMPARE(Math::describe(parsed.formula, true), Math::describe(formula, true));
}

// One run of letters with Greek letters among them, as long as a hostile
// file makes it: a command is set off from the letter after it and from
// nothing else, however long the run (bench/readers times it).
void TestLinearNotation::longRunKeepsItsCommandsApart()
{
    const QByteArray letters(20000, 'b');
    const QByteArray rtf =
        "{\\mmath{\\*\\moMath{\\mr \\u945?" + letters + "\\u946?+\\u947?" + letters + "\\u948?}}}";
    const Math::Formula formula = OmathReader::read(OmathReader::findGroups(rtf).front());
    const QString b = QString::fromLatin1(letters);
    // `\alpha` and `\gamma` need the space, or the letters after them would be read as part of the
    // command name. `\beta` is followed by `+` and `\delta` by nothing, so neither gets one, and
    // no space goes before a command.
    QCOMPARE(LinearNotation::write(formula), "\\alpha " + b + "\\beta+\\gamma " + b + "\\delta");
}

// Parsing and writing need no fonts or windows, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestLinearNotation)
#include "TestLinearNotation.moc"
