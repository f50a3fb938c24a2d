#include "spelling/Speller.h"

#include "spelling/SpellDictionary.h"

#include <algorithm>

namespace {

constexpr char16_t yo = u'ё';
constexpr char16_t capitalYo = u'Ё';
constexpr char16_t ye = u'е';
constexpr char16_t capitalYe = u'Е';

// Letters a writer confuses by ear: changing one for the other is half an
// edit (обьём is объём before it is овьём).
bool confusable(QChar a, QChar b)
{
    static const QString pairs = QStringLiteral("ьъеёийеэаоеи");
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        if ((a == pairs[i] && b == pairs[i + 1]) || (a == pairs[i + 1] && b == pairs[i]))
            return true;
    }
    return false;
}

// The signs ь and ъ are left out or put in by ear.
bool isSign(QChar c)
{
    return c == u'ь' || c == u'ъ';
}

// Edits between two words, in half edits (a letter put in, taken out,
// changed, or two neighbours swapped: 2; a confusable letter changed, a sign
// put in or left out: 1), case aside.
int distance(const QString& a, const QString& b)
{
    const QString x = a.toLower();
    const QString y = b.toLower();
    const qsizetype n = x.size();
    const qsizetype m = y.size();
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        d[size_t(i)][0] = int(2 * i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][size_t(j)] = int(2 * j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const size_t si = size_t(i);
            const size_t sj = size_t(j);
            const QChar p = x[i - 1];
            const QChar q = y[j - 1];
            const int cost = p == q ? 0 : confusable(p, q) ? 1 : 2;
            d[si][sj] = std::min({d[si - 1][sj] + (isSign(p) ? 1 : 2),
                                  d[si][sj - 1] + (isSign(q) ? 1 : 2), d[si - 1][sj - 1] + cost});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[si][sj] = std::min(d[si][sj], d[si - 2][sj - 2] + 2);
        }
    }
    return d[size_t(n)][size_t(m)];
}

} // namespace

Speller::Speller(const QStringList& names, const QStringList& folders)
{
    for (const QString& name : names) {
        if (auto dictionary = SpellDictionary::open(name, folders))
            m_dictionaries.push_back({std::move(dictionary), scriptOfDictionary(name)});
        else
            m_missing << name;
    }
}

Speller::~Speller() = default;

QStringList Speller::defaultFolders()
{
    return {QStringLiteral("/usr/share/hunspell")};
}

QStringList Speller::defaultNames()
{
    return {QStringLiteral("ru_RU"), QStringLiteral("en_US")};
}

QString Speller::packageOf(const QString& name)
{
    // Debian names its packages by the language, in lower case:
    // ru_RU comes with hunspell-ru, en_US with hunspell-en-us.
    if (name == QLatin1String("ru_RU"))
        return QStringLiteral("hunspell-ru");
    return QStringLiteral("hunspell-") + name.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

SpellWords::Script Speller::scriptOfDictionary(const QString& name)
{
    static const QStringList cyrillic = {
        QStringLiteral("ru"), QStringLiteral("uk"), QStringLiteral("be"), QStringLiteral("bg"),
        QStringLiteral("mk"), QStringLiteral("sr"), QStringLiteral("kk"), QStringLiteral("tg")};
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    return cyrillic.contains(language) ? SpellWords::Script::Cyrillic : SpellWords::Script::Latin;
}

bool Speller::known(const QString& word, SpellWords::Script script) const
{
    for (const Entry& e : m_dictionaries) {
        if (e.script == script && e.dictionary->spell(word))
            return true;
    }
    return false;
}

bool Speller::knownWithYo(const QString& word, SpellWords::Script script) const
{
    if (known(word, script))
        return true;
    if (script != SpellWords::Script::Cyrillic)
        return false;
    // The short neuter form, which is also the adverb (равноускоренно), of
    // an adjective the dictionary has only in full.
    if (word.size() > 3 && word.endsWith(QChar(u'о'))) {
        const QString stem = word.chopped(1);
        for (const char16_t* ending : {u"ый", u"ий", u"ой"}) {
            if (known(stem + QString::fromUtf16(ending), script))
                return true;
        }
    }
    // Written with ё where the dictionary has е ...
    if (word.contains(QChar(yo)) || word.contains(QChar(capitalYo))) {
        QString plain = word;
        plain.replace(QChar(yo), QChar(ye)).replace(QChar(capitalYo), QChar(capitalYe));
        if (known(plain, script))
            return true;
    }
    // ... or with е where it has ё: a word has one ё at most.
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c != ye && c != capitalYe)
            continue;
        QString withYo = word;
        withYo[i] = QChar(c == ye ? yo : capitalYo);
        if (known(withYo, script))
            return true;
    }
    return false;
}

bool Speller::check(const QString& word, SpellWords::Script script)
{
    const bool covered = std::any_of(m_dictionaries.begin(), m_dictionaries.end(),
                                     [&](const Entry& e) { return e.script == script; });
    if (!covered)
        return true;
    const QString form = SpellWords::dictionaryForm(word);
    const auto cached = m_answers.constFind(form);
    if (cached != m_answers.constEnd())
        return *cached;
    const bool right = knownWithYo(form, script);
    m_answers.insert(form, right);
    return right;
}

QStringList Speller::suggest(const QString& word, SpellWords::Script script, int max)
{
    const QString form = SpellWords::dictionaryForm(word);
    QStringList all;
    for (const Entry& e : m_dictionaries) {
        if (e.script != script)
            continue;
        for (const QString& s : e.dictionary->suggest(form)) {
            if (!all.contains(s))
                all << s;
        }
    }
    // Hunspell orders by its own measure, and a menu shows only the first
    // few: the fewest edits of the same length first (обьём: объём before
    // вобьём), its order among equals.
    std::vector<std::pair<std::pair<int, qsizetype>, QString>> ranked;
    for (const QString& s : all)
        ranked.push_back({{distance(form, s), qAbs(s.size() - form.size())}, s});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList result;
    for (const auto& r : ranked) {
        if (result.size() >= max)
            break;
        result << r.second;
    }
    return result;
}

void Speller::accept(const QString& word)
{
    const QString form = SpellWords::dictionaryForm(word);
    if (form.isEmpty())
        return;
    const SpellWords::Script script = SpellWords::scriptOf(form.at(0));
    // A word of a script no dictionary covers is never called wrong anyway.
    for (Entry& e : m_dictionaries) {
        if (e.script == script)
            e.dictionary->add(form);
    }
    m_answers.clear();
}
