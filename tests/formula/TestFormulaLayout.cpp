// Geometry of drawn formulas: where the parts stand, not their pixels.
#include "formula/FormulaLayout.h"
#include "formula/FormulaPicture.h"
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"

#include <QDir>
#include <QtTest>
#include <list>
#include <memory>

namespace {

Math::Formula parsed(const char* linear)
{
    const auto result = LinearNotation::parse(QString::fromUtf8(linear));
    return result.formula;
}

// The placed rectangle of the first node of `kind` in drawing order.
QRectF rectOf(const FormulaLayout& layout, Math::Kind kind, int skip = 0)
{
    for (const auto& placed : layout.placed()) {
        if (placed.node->kind == kind && skip-- == 0)
            return placed.rect;
    }
    return {};
}

QRectF rectOfRun(const FormulaLayout& layout, const QString& text)
{
    for (const auto& placed : layout.placed()) {
        if (placed.node->kind == Math::Kind::Run && placed.node->text == text)
            return placed.rect;
    }
    return {};
}

} // namespace

class TestFormulaLayout : public QObject
{
    Q_OBJECT

private slots:
    void fractionBarBetweenParts();
    void superscriptAboveBaseLine();
    void subscriptBelowBaseLine();
    void limitUnderLim();
    void sumLimitsAboveAndBelow();
    void bracketsCoverContent();
    void rootCoversRadicand();
    void scalesWithTextSize();
    void pictureGroup();
    void hugeFormulaPictureCapped();
    void wordFixturesDrawnWhole();
    void prescriptsBeforeBase();
    void phantomTakesRoomOnly();
    void boxSidesAndStrikes();
    void matrixColumnsAligned();
    void runOfSignsSpacedAsPieces();
    void runAlphabetsDrawn();
    void paragraphLinesAlignedAtMarkedRuns();
    void growAndVerticalJustification();
};

void TestFormulaLayout::fractionBarBetweenParts()
{
    const Math::Formula formula = parsed("\\frac{a+b}{c^{2}}");
    const FormulaLayout layout(formula, 20);
    QCOMPARE(layout.rules().size(), std::size_t(1));
    const QRectF bar = layout.rules().front();
    const QRectF num = rectOfRun(layout, QStringLiteral("a"));
    const QRectF den = rectOf(layout, Math::Kind::SSup);
    QVERIFY(num.bottom() <= bar.top());
    QVERIFY(den.top() >= bar.bottom());
    // The bar is above the base line (on the math axis) and spans both parts.
    QVERIFY(bar.center().y() < 0);
    QVERIFY(bar.left() <= num.left() &&
            bar.right() >= rectOfRun(layout, QStringLiteral("b")).right());
    QVERIFY(layout.ascent() > 0 && layout.descent() > 0);
}

void TestFormulaLayout::superscriptAboveBaseLine()
{
    const Math::Formula formula = parsed("x^{2}");
    const FormulaLayout layout(formula, 20);
    const QRectF base = rectOfRun(layout, QStringLiteral("x"));
    const QRectF power = rectOfRun(layout, QStringLiteral("2"));
    QVERIFY(power.bottom() < 0);                 // wholly above the base line
    QVERIFY(power.left() >= base.right() - 0.5); // after the base
    QVERIFY(power.height() < base.height() * 1.2 || power.height() < 20 * 0.8); // smaller
}

void TestFormulaLayout::subscriptBelowBaseLine()
{
    const Math::Formula formula = parsed("x_{1}^{2}");
    const FormulaLayout layout(formula, 20);
    const QRectF index = rectOfRun(layout, QStringLiteral("1"));
    const QRectF power = rectOfRun(layout, QStringLiteral("2"));
    QVERIFY(index.bottom() > 0);
    QVERIFY(power.bottom() < index.top());
}

void TestFormulaLayout::limitUnderLim()
{
    const Math::Formula formula = parsed("\\lim_{x \\to 0} \\frac{\\sin x}{x}");
    const FormulaLayout layout(formula, 20);
    const QRectF lim = rectOfRun(layout, QStringLiteral("lim"));
    const QRectF under = rectOf(layout, Math::Kind::LimLow);
    const QRectF arrow = rectOfRun(layout, QStringLiteral("\u2192"));
    QVERIFY(!lim.isEmpty() && !arrow.isEmpty());
    QVERIFY(arrow.top() >= lim.bottom());
    // Centred under the word.
    QVERIFY(qAbs(arrow.center().x() - lim.center().x()) < lim.width());
    QVERIFY(under.contains(arrow.center()));
}

void TestFormulaLayout::sumLimitsAboveAndBelow()
{
    Math::Formula formula = parsed("\\sum_{i=1}^{n} i");
    {
        // In a line of text the limits stand beside the sign.
        const FormulaLayout layout(formula, 20);
        const QRectF sign = rectOfRun(layout, QStringLiteral("\u2211"));
        const QRectF n = rectOfRun(layout, QStringLiteral("n"));
        QVERIFY(n.left() >= sign.right() - 1);
    }
    // In display style (a formula paragraph of its own) they stand over and under it.
    formula.paragraph = true;
    const FormulaLayout layout(formula, 20);
    const QRectF n = rectOfRun(layout, QStringLiteral("n"));
    const QRectF one = rectOfRun(layout, QStringLiteral("1"));
    const QRectF nary = rectOf(layout, Math::Kind::Nary);
    QVERIFY(n.bottom() < one.top());
    QVERIFY(n.right() > one.left() && one.right() > n.left()); // one over the other
    QVERIFY(nary.contains(n) && nary.contains(one));
    QVERIFY(one.top() > 0);
}

void TestFormulaLayout::bracketsCoverContent()
{
    const Math::Formula formula = parsed("\\left( \\frac{a}{b} \\right)");
    const FormulaLayout layout(formula, 20);
    const QRectF brackets = rectOf(layout, Math::Kind::D);
    const QRectF fraction = rectOf(layout, Math::Kind::F);
    QVERIFY(brackets.top() <= fraction.top());
    QVERIFY(brackets.bottom() >= fraction.bottom());
    QVERIFY(brackets.left() < fraction.left() && brackets.right() > fraction.right());
}

void TestFormulaLayout::rootCoversRadicand()
{
    const Math::Formula formula = parsed("\\sqrt[3]{x}");
    const FormulaLayout layout(formula, 20);
    const QRectF root = rectOf(layout, Math::Kind::Rad);
    const QRectF x = rectOfRun(layout, QStringLiteral("x"));
    const QRectF three = rectOfRun(layout, QStringLiteral("3"));
    QVERIFY(root.top() < x.top());
    QVERIFY(three.right() <= x.left());
    QVERIFY(three.bottom() < 0);
}

void TestFormulaLayout::scalesWithTextSize()
{
    const Math::Formula formula = parsed("\\frac{a}{b}");
    const FormulaLayout small(formula, 10);
    const FormulaLayout large(formula, 40);
    QVERIFY(large.size().height() > small.size().height() * 3);
    QVERIFY(large.width() > small.width() * 3);
}

// The picture for readers without Office Math is a PNG of the formula's size.
void TestFormulaLayout::pictureGroup()
{
    const Math::Formula formula = parsed("\\frac{1}{2}");
    const QByteArray group = FormulaPicture::formulaGroup(formula, 12);
    QVERIFY(group.startsWith("{\\mmath {\\*\\moMath "));
    const Math::Formula read = OmathReader::read(group);
    QVERIFY(read.lines == formula.lines);
    QVERIFY(read.picture.startsWith("{\\mmathPict {\\*\\shppict{\\pict"));
    QVERIFY(read.picture.contains("\\pngblip"));
    const int hexStart = read.picture.indexOf("\\pngblip") + 9;
    QByteArray hex = read.picture.mid(hexStart);
    hex.replace('\n', "").replace("}", "");
    const QImage image = QImage::fromData(QByteArray::fromHex(hex), "PNG");
    QVERIFY(!image.isNull());
    QVERIFY(image.height() > image.width() / 2); // a fraction stands taller than wide-ish
}

// A formula far too wide for a picture is drawn smaller, not into a giant image.
void TestFormulaLayout::hugeFormulaPictureCapped()
{
    Math::Formula formula;
    formula.lines.emplace_back();
    for (int i = 0; i < 5000; ++i)
        formula.lines.back().push_back(Math::Node::run(QStringLiteral("x+")));
    const QImage image = renderFormula(formula, 40, 2.0);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 16002 && qint64(image.width()) * image.height() <= 16100000);
}

namespace {

void collectRuns(const Math::List& list, std::vector<const Math::Node*>& out)
{
    for (const auto& node : list) {
        if (node.kind == Math::Kind::Run && !node.text.isEmpty())
            out.push_back(&node);
        for (const auto& arg : node.args)
            collectRuns(arg.nodes, out);
    }
}

} // namespace

// Every run of each Word-style fixture is placed in the drawing, and the
// drawing has ink: no formula comes out as an empty box.
void TestFormulaLayout::wordFixturesDrawnWhole()
{
    const QDir dir(QStringLiteral(VARNOQ_TEST_DATA "/formula/word"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")});
    QVERIFY(files.size() >= 15);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        const auto groups = OmathReader::findGroups(rtf);
        QCOMPARE(groups.size(), std::size_t(1));
        const Math::Formula formula = OmathReader::read(groups.front(), 1251);
        const FormulaLayout layout(formula, 20);
        std::vector<const Math::Node*> runs;
        for (const auto& line : formula.lines)
            collectRuns(line, runs);
        QVERIFY2(!runs.empty(), qPrintable(name));
        for (const Math::Node* run : runs) {
            const bool placed = std::any_of(layout.placed().begin(), layout.placed().end(),
                                            [run](const FormulaLayout::Placed& p) {
                                                return p.node == run && p.rect.width() > 0;
                                            });
            QVERIFY2(placed, qPrintable(name + QLatin1String(": ") + run->text));
        }
        const QImage image = renderFormula(formula, 20, 1.0);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128;
        QVERIFY2(ink > 20, qPrintable(name));
    }
}

void TestFormulaLayout::prescriptsBeforeBase()
{
    const Math::Formula formula = parsed("{}_{92}^{238}{U}");
    const FormulaLayout layout(formula, 20);
    const QRectF u = rectOfRun(layout, QStringLiteral("U"));
    const QRectF sub = rectOfRun(layout, QStringLiteral("92"));
    const QRectF sup = rectOfRun(layout, QStringLiteral("238"));
    QVERIFY(sub.right() <= u.left() + 0.01 && sup.right() <= u.left() + 0.01);
    QVERIFY(sup.bottom() < sub.bottom());
    QVERIFY(sup.top() < u.top());
}

void TestFormulaLayout::phantomTakesRoomOnly()
{
    const FormulaLayout shown(parsed("a x b"), 20);
    const FormulaLayout hidden(parsed("a \\phantom{x} b"), 20);
    const FormulaLayout noWidth(parsed("a \\phantom[zeroWid]{x} b"), 20);
    QVERIFY(qAbs(shown.width() - hidden.width()) < 0.5);
    QVERIFY(noWidth.width() < hidden.width() - 3);
    // Nothing of the hidden x is drawn: the images of "a x b" and "a \phantom{x} b" differ.
    const QImage a = renderFormula(parsed("a x b"), 20);
    const QImage b = renderFormula(parsed("a \\phantom{x} b"), 20);
    QCOMPARE(a.size(), b.size());
    QVERIFY(a != b);
}

void TestFormulaLayout::boxSidesAndStrikes()
{
    const FormulaLayout framed(parsed("\\boxed{x}"), 20);
    const FormulaLayout open(parsed("\\boxed[hideTop,hideBot,hideLeft,hideRight]{x}"), 20);
    const FormulaLayout cancelled(parsed("\\cancel{x}"), 20);
    QCOMPARE(framed.placed().size(), open.placed().size());
    const QImage ink[] = {
        renderFormula(parsed("\\boxed{x}"), 20),
        renderFormula(parsed("\\boxed[hideTop,hideBot,hideLeft,hideRight]{x}"), 20),
        renderFormula(parsed("\\cancel{x}"), 20)};
    auto count = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) > 128;
        return n;
    };
    // The frame has more ink than the letter alone; the strike adds to the letter.
    QVERIFY(count(ink[0]) > count(ink[1]) + 20);
    QVERIFY(count(ink[2]) > count(ink[1]) + 5);
    QVERIFY(cancelled.width() > 0);
}

void TestFormulaLayout::matrixColumnsAligned()
{
    const Math::Formula formula = parsed("\\begin{array}{lr} 1 & 22 \\\\ 333 & 4 \\end{array}");
    const FormulaLayout layout(formula, 20);
    QVERIFY(qAbs(rectOfRun(layout, QStringLiteral("1")).left() -
                 rectOfRun(layout, QStringLiteral("333")).left()) < 0.01);
    QVERIFY(qAbs(rectOfRun(layout, QStringLiteral("22")).right() -
                 rectOfRun(layout, QStringLiteral("4")).right()) < 0.01);
}

// Word writes "a+b=c" as one run: it is spaced as the five runs typed.
void TestFormulaLayout::runOfSignsSpacedAsPieces()
{
    Math::Formula one;
    one.lines.push_back({Math::Node::run(QStringLiteral("a+b=c"))});
    const FormulaLayout joined(one, 20);
    const FormulaLayout typed(parsed("a+b=c"), 20);
    QVERIFY(qAbs(joined.width() - typed.width()) < 0.5);
    QCOMPARE(joined.placed().size(), std::size_t(1));
    QVERIFY(qAbs(joined.placed().front().rect.width() - typed.width()) < 0.5);
}

// A run's alphabet (\\mscr, as a word or among its properties) is drawn as the
// letters of that alphabet: the same picture as the characters typed.
void TestFormulaLayout::runAlphabetsDrawn()
{
    auto picture = [](const char* group) {
        return renderFormula(OmathReader::read(QByteArray(group)), 20);
    };
    auto typed = [](const QString& text) {
        Math::Formula formula;
        formula.lines.push_back({Math::Node::run(text, Math::RunStyle::Plain)});
        return renderFormula(formula, 20);
    };
    const QImage realsDrawn = picture("{\\mmath{\\*\\moMath{\\mr\\mscr3\\msty0 R}}}");
    QCOMPARE(realsDrawn, typed(QStringLiteral("\u211D")));
    QVERIFY(realsDrawn != typed(QStringLiteral("R")));
    // Letters of the alphabet's own block, holes filled by the older letters,
    // digits where the alphabet has them, signs as they are.
    QCOMPARE(picture("{\\mmath{\\*\\moMath{\\mr{\\mrPr{\\mscr script}{\\msty p}}AL+1}}}"),
             typed(QString::fromUtf8("\xF0\x9D\x92\x9C\xE2\x84\x92+1")));
    QCOMPARE(picture("{\\mmath{\\*\\moMath{\\mr\\mscr3\\msty0 N0}}}"),
             typed(QString::fromUtf8("\xE2\x84\x95\xF0\x9D\x9F\x98")));
    QCOMPARE(picture("{\\mmath{\\*\\moMath{\\mr\\mscr2\\msty1 g}}}"),
             typed(QString::fromUtf8("\xF0\x9D\x96\x8C")));
    // The last word said counts; roman is the letters as they are.
    QCOMPARE(picture("{\\mmath{\\*\\moMath{\\mr\\mscr3\\mscr0\\msty0 R}}}"),
             typed(QStringLiteral("R")));
}

// The lines of a math paragraph line up at the runs marked as alignment
// points (\\maln); a line without one stays at the left.
void TestFormulaLayout::paragraphLinesAlignedAtMarkedRuns()
{
    auto equalsSigns = [](const QByteArray& mark) {
        const Math::Formula formula = OmathReader::read(
            "{\\mmath{\\*\\moMathPara{\\moMath{\\mr 2x+1}{\\mr " + mark +
            " =}{\\mr 5}}{\\moMath{\\mr x}{\\mr " + mark + " =}{\\mr 2}}{\\moMath{\\mr y}}}}");
        const FormulaLayout layout(formula, 20);
        std::vector<QRectF> rects;
        for (const auto& placed : layout.placed()) {
            if (placed.node->text == QLatin1String("=") || placed.node->text == QLatin1String("y"))
                rects.push_back(placed.rect);
        }
        return rects;
    };
    const auto aligned = equalsSigns("\\maln");
    QCOMPARE(aligned.size(), std::size_t(3));
    QVERIFY(qAbs(aligned[0].left() - aligned[1].left()) < 0.01);
    QVERIFY(aligned[2].left() < 0.01);
    const auto plain = equalsSigns("\\maln0");
    QVERIFY(plain[0].left() > plain[1].left() + 10);
}

// Brackets grow with their content unless \\mgrow is off; a sum's sign grows
// with its operand when it is on; a group character's justification says
// which part stands on the base line.
void TestFormulaLayout::growAndVerticalJustification()
{
    // The layouts point into their formulas, which stay here.
    std::list<Math::Formula> formulas;
    auto laid = [&formulas](const QByteArray& zone) {
        formulas.push_back(OmathReader::read("{\\mmath{\\*\\moMath " + zone + "}}"));
        return std::make_unique<FormulaLayout>(formulas.back(), 20);
    };
    const QByteArray tall = "{\\mf{\\mnum{\\mf{\\mnum{\\mr a}}{\\mden{\\mr b}}}}{\\mden{\\mr c}}}";
    auto ink = [](const QByteArray& zone) {
        const QImage image =
            renderFormula(OmathReader::read("{\\mmath{\\*\\moMath " + zone + "}}"), 20);
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool any = false;
            for (int x = 0; x < 6 && x < image.width(); ++x)
                any = any || qAlpha(image.pixel(x, y)) > 128;
            rows += any;
        }
        return rows; // rows the opening bracket covers
    };
    QVERIFY(ink("{\\md{\\mdPr{\\mgrow0}}{\\me " + tall + "}}") <
            ink("{\\md{\\me " + tall + "}}") - 10);

    const QByteArray sum = "{\\mnary{\\mnaryPr{\\mchr \\u8721\\'3f}{\\msubHide1}{\\msupHide1}";
    const auto still = laid(sum + "}{\\msub}{\\msup}{\\me " + tall + "}}");
    const auto growing = laid(sum + "{\\mgrow1}}{\\msub}{\\msup}{\\me " + tall + "}}");
    QVERIFY(growing->width() > still->width() + 3);

    const auto onBase = laid("{\\mgroupChr{\\mgroupChrPr{\\mpos top}{\\mvertJc bot}}"
                             "{\\me{\\mr x}}}");
    const auto onChar = laid("{\\mgroupChr{\\mgroupChrPr{\\mpos top}{\\mvertJc top}}"
                             "{\\me{\\mr x}}}");
    const QRectF x = rectOfRun(*onBase, QStringLiteral("x"));
    QVERIFY(qAbs(x.bottom() - onBase->descent()) < 1);
    QVERIFY(rectOfRun(*onChar, QStringLiteral("x")).top() > x.top() + 5);
}

QTEST_MAIN(TestFormulaLayout)
#include "TestFormulaLayout.moc"
