#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QTextBlock;

// Which words of a text a dictionary is asked about. A word is a run of
// letters (with the marks on them, and an apostrophe or hyphen between two
// letters); its script picks the dictionary: Cyrillic words go to the Russian
// one, Latin words to the English one. Not asked about, because no dictionary
// can judge them and a false alarm costs the teacher more than a missed
// typo: words with digits (H2O, 5-й), words of one or two letters
// (variables: x, px, Eк), words without a vowel (units and abbreviations:
// дптр, мкм), words in capitals of up to five letters (СИ, ДНК, XVIII),
// capitalised words inside a sentence (names: теорема Виета), words of
// another script (Greek), e-mail and web addresses.
namespace SpellWords {

enum class Script { Other, Cyrillic, Latin };

struct Word
{
    int start = 0; // offset in the text
    int length = 0;
    Script script = Script::Other;
    bool operator==(const Word& o) const
    {
        return start == o.start && length == o.length && script == o.script;
    }
};

Script scriptOf(QChar c);

// The words of a text to check. Characters marked in `skip` (same length as
// the text, or empty) are no text: they end a word as a blank does.
QList<Word> words(QStringView text, const QList<bool>& skip = {});

// The same for a paragraph of a document: characters drawn in a symbol font
// (Symbol's α, Wingdings signs) and objects (formulas, pictures) are no
// text, and the page marker line has no words at all.
QList<Word> blockWords(const QTextBlock& block);

// The word as the dictionary gets it: stress marks and soft hyphens, which
// the text may carry, taken out; the typographic apostrophe made straight.
QString dictionaryForm(QStringView word);

} // namespace SpellWords
