#pragma once

#include <QString>

class QTextBlock;
class QTextDocument;
class QTextListFormat;

// The label a list item shows in front of its text: the list's number for
// the item (counted from the level's first number) with the text around it,
// or the level's bullet. The label is no part of the paragraph's text; these
// give it where a label has to be written out (RTF's \listtext, a plain-text
// view of a document).
namespace ListLabel {

// The item's label; empty for a block that is no list item.
QString of(const QTextBlock& block);
// The number `value` in the list's number style (decimal, letters, roman).
QString number(int value, const QTextListFormat& format);
// Capital roman numerals (1..3999) and letters (A, B, ... Z, AA, BB, ...), as
// Word and LibreOffice number their lists.
QString roman(int n);
QString letters(int n);
// Kana in their dictionary order (ｱ, ｲ, ｳ ...; アイウ... in full width), as
// \levelnfc 12 and 20 count.
QString aiueo(int n, bool halfWidth);
// The level's first number.
int startAt(const QTextListFormat& format);
// What follows the label: a tab, unless the list said a blank or nothing.
QString follow(const QTextListFormat& format);

// The document's text, one line per paragraph, a list item's line beginning
// with its label and what follows it.
QString labelledText(const QTextDocument& doc);

} // namespace ListLabel
