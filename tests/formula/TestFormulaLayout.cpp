// Geometry of drawn formulas: where the parts stand, not their pixels.
#include "formula/FormulaLayout.h"
#include "formula/FormulaPicture.h"
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"

#include <QtTest>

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

QTEST_MAIN(TestFormulaLayout)
#include "TestFormulaLayout.moc"
