/*
 * Builds the text a list item shows before its paragraph, from the format of the block's
 * QTextList. The label of a bullet style is a single character; for other styles the item's
 * position is added to the list's first number, turned into numerals of the right style and
 * wrapped in the format's prefix and suffix. The plain-text view joins label, follower and
 * paragraph text line by line. Labels are computed anew on each call, and the document is only
 * read.
 */
#include "richtext/ListLabel.h"

#include "richtext/RichTextFormat.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>

namespace ListLabel {

QString roman(int n)
{
    // Values fall and include the subtractive pairs, so taking the largest that fits is enough:
    // 1994 takes M, CM, XC, IV and gives MCMXCIV.
    static const std::pair<int, const char*> parts[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    QString s;
    n = qBound(1, n, 3999);
    for (const auto& [v, t] : parts) {
        while (n >= v) {
            s += QLatin1String(t);
            n -= v;
        }
    }
    return s;
}

QString letters(int n)
{
    // The letter is repeated, not carried as in base 26: 27 gives AA, 28 gives BB. The upper bound
    // stops at thirty Z's, and zero or negative numbers read as A.
    n = qBound(1, n, 780);
    return QString((n - 1) / 26 + 1, QChar(char16_t(u'A' + (n - 1) % 26)));
}

QString aiueo(int n, bool halfWidth)
{
    // The 46 kana in their dictionary order, as Japanese lists count.
    const QString kana = halfWidth
                             ? QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ")
                             : QStringLiteral("アイウエオカキクケコサシスセソタチツテトナニヌネノハ"
                                              "ヒフヘホマミムメモヤユヨラリルレロワヲン");
    const int count = int(kana.size());
    n = qBound(1, n, count * 20);
    // After the last kana the count starts over with the kana doubled.
    return QString((n - 1) / count + 1, kana.at((n - 1) % count));
}

int startAt(const QTextListFormat& format)
{
    // The presence test keeps a stored 0 apart from an absent property, which intProperty would
    // also report as 0.
    return format.hasProperty(RichText::ListStartAt) ? format.intProperty(RichText::ListStartAt)
                                                     : 1;
}

QString number(int value, const QTextListFormat& format)
{
    // Number formats Qt has no style for, as the file named them.
    switch (format.intProperty(RichText::ListNumberFormat)) {
    case 12:
        return aiueo(value, true);
    case 20:
        return aiueo(value, false);
    // An absent property reads as 0 and ends here, leaving the choice to Qt's own style.
    default:
        break;
    }
    switch (format.style()) {
    case QTextListFormat::ListLowerAlpha:
        return letters(value).toLower();
    case QTextListFormat::ListUpperAlpha:
        return letters(value);
    case QTextListFormat::ListLowerRoman:
        return roman(value).toLower();
    case QTextListFormat::ListUpperRoman:
        return roman(value);
    default:
        return QString::number(value);
    }
}

QString follow(const QTextListFormat& format)
{
    switch (format.intProperty(RichText::ListLevelFollow)) {
    case 1:
        return QStringLiteral(" ");
    case 2:
        return QString();
    default:
        return QStringLiteral("\t");
    }
}

QString of(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (!list)
        return QString();
    const QTextListFormat format = list->format();
    switch (format.style()) {
    case QTextListFormat::ListDisc:
        return QString(QChar(0x2022));
    case QTextListFormat::ListCircle:
        return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare:
        return QString(QChar(0x25AA));
    default:
        break;
    }
    // itemNumber counts from 0, so the third item of a list starting at 5 gets 7.
    const int value = startAt(format) + list->itemNumber(block);
    return format.numberPrefix() + number(value, format) + format.numberSuffix();
}

QString labelledText(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = b.text();
        if (const QTextList* list = b.textList())
            line.prepend(of(b) + follow(list->format()));
        lines << line;
    }
    return lines.join(u'\n');
}

} // namespace ListLabel
