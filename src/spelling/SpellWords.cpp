/*
 * Cuts text into words and keeps those a dictionary can judge. blockWords() marks the characters
 * of a paragraph that are no text, words() adds addresses to that mask and scans what is left, and
 * judgeable() decides on each run found. Offsets count QChars of the given text. dictionaryForm()
 * is a separate step, applied to a word before it is looked up.
 */
#include "spelling/SpellWords.h"

#include "base/AppFolders.h"
#include "richtext/metafile/SymbolFonts.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextFragment>

namespace SpellWords {

namespace {

constexpr char16_t softHyphen = 0x00AD;

bool isJoiner(QChar c)
{
    switch (c.unicode()) {
    case u'\'':
    case 0x2019: // typographic apostrophe
    case 0x02BC:
    case u'-':
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
        return true;
    default:
        return false;
    }
}

// Marks and soft hyphens continue a word but cannot begin one: words() starts a run only at a
// letter or number.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.unicode() == softHyphen;
}

// Fonts whose characters are signs, not letters: besides the symbol fonts
// the program maps to Unicode, the picture fonts of office programs.
bool isSymbolFace(const QString& face)
{
    if (SymbolFonts::encodingOf(face) != SymbolFonts::Encoding::None)
        return true;
    const QString f = face.trimmed().toLower();
    return f.startsWith(QLatin1String("wingdings")) || f == QLatin1String("webdings") ||
           f == QLatin1String("marlett");
}

// E-mail and web addresses are spelt as their owners chose.
void maskAddresses(QStringView text, QList<bool>& skip)
{
    // Whatever the expression below matches holds one of these three, so most paragraphs are
    // spared the costlier search.
    const bool mayHold = text.contains(u'@') || text.contains(QLatin1String("://")) ||
                         text.contains(QLatin1String("www."), Qt::CaseInsensitive);
    if (!mayHold)
        return;
    // A web address runs to the next blank, angle bracket or quote, taking a closing full stop
    // with it; in an e-mail address each dot after the @ needs a character behind it, so the full
    // stop stays out.
    static const QRegularExpression address(
        QStringLiteral(
            R"((?:(?:https?|ftp|file)://|www\.)[^\s<>«»"]+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (skip.isEmpty())
        skip.fill(false, text.size());
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            skip[i] = true;
    }
}

bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral("аеёиоуыэюяaeiouy");
    return vowels.contains(c.toLower());
}

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c.unicode() == 0x2026;
}

// The script of the dictionary that judges the word; Other for a word no
// dictionary is asked about.
Script judgeable(QStringView word, bool sentenceStart)
{
    // Only letters are counted, not hyphens, apostrophes or marks. МАССА (5 letters, 5 capitals)
    // is left alone, ФОРМУЛА (7 and 7) is judged.
    int letters = 0;
    int upper = 0;
    bool vowel = false;
    Script script = Script::Other;
    for (const QChar c : word) {
        if (c.isNumber())
            return Script::Other;
        if (!c.isLetter())
            continue;
        // The first letter decides for the whole word, even if scripts are mixed in it.
        if (letters == 0)
            script = scriptOf(c);
        ++letters;
        upper += c.isUpper();
        vowel = vowel || isVowel(c);
    }
    // Variables and signs (x, px, Eк), units and abbreviations without a
    // vowel (дптр, мкм), capitals (СИ, ДНК, XVIII).
    if (letters <= 2 || !vowel || (upper == letters && letters <= 5))
        return Script::Other;
    // A capital inside a sentence begins a name (теорема Виета, династия
    // Романовы), and no dictionary holds every name.
    if (!sentenceStart && upper == 1 && word.front().isUpper())
        return Script::Other;
    return script;
}

} // namespace

Script scriptOf(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Cyrillic:
        return Script::Cyrillic;
    case QChar::Script_Latin:
        return Script::Latin;
    default:
        return Script::Other;
    }
}

QList<Word> words(QStringView text, const QList<bool>& skipGiven)
{
    QList<bool> skip = skipGiven;
    // A mask of another length would be read past its end or mark the wrong characters, so it is
    // dropped.
    if (!skip.isEmpty() && skip.size() != text.size())
        skip.clear();
    maskAddresses(text, skip);
    const auto skipped = [&](qsizetype i) { return !skip.isEmpty() && skip[i]; };

    QList<Word> result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A paragraph begins a sentence, after its numbering.
    bool sentenceStart = true;
    while (i < n) {
        if (skipped(i) || !text[i].isLetterOrNumber()) {
            // Once set, this lasts through blanks, quotes and brackets until the next word. In "1.
            // Найдите" the run "1" clears it, the dot sets it again, and Найдите is judged despite
            // its capital.
            sentenceStart = sentenceStart || endsSentence(text[i]);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && !skipped(j)) {
            if (isWordChar(text[j])) {
                ++j;
            } else if (isJoiner(text[j]) && j + 1 < n && !skipped(j + 1) &&
                       text[j + 1].isLetterOrNumber()) {
                // Takes the joiner and the character after it together. In "кто-то" j goes from 3
                // to 5 and the word gets length 6; in "кто- " the word ends before the hyphen.
                j += 2;
            } else {
                break;
            }
        }
        const QStringView word = text.mid(i, j - i);
        const Script script = judgeable(word, sentenceStart);
        if (script != Script::Other)
            result.append({int(i), int(j - i), script});
        // Words not judged count too: after "В" a capitalised word is already inside the sentence.
        sentenceStart = false;
        i = j;
    }
    return result;
}

QList<Word> blockWords(const QTextBlock& block)
{
    const QString text = block.text();
    if (text.contains(AppFolders::pageMarkText()))
        return {};
    QList<bool> skip;
    const int base = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const bool noText = format.isImageFormat() ||
                            format.objectType() != QTextFormat::NoObject ||
                            isSymbolFace(format.fontFamilies().toStringList().value(0));
        if (!noText)
            continue;
        // Made only when needed; an empty mask means that nothing is skipped.
        if (skip.isEmpty())
            skip.fill(false, text.size());
        // Fragments are placed in the document, the mask in the paragraph: with the block at 120,
        // a fragment at 125 of length 3 marks 5, 6 and 7.
        const int from = fragment.position() - base;
        for (int k = 0; k < fragment.length() && from + k < text.size(); ++k)
            skip[from + k] = true;
    }
    return words(text, skip);
}

QString dictionaryForm(QStringView word)
{
    QString form;
    form.reserve(word.size());
    for (const QChar c : word) {
        // Only separate combining marks go; й and ё as single characters stay. The result can be
        // shorter than the word, so its offsets do not fit the text.
        if (c.unicode() == softHyphen || c.category() == QChar::Mark_NonSpacing)
            continue;
        form.append(c.unicode() == 0x2019 || c.unicode() == 0x02BC ? QChar(u'\'') : c);
    }
    return form;
}

} // namespace SpellWords
