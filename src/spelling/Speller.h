#pragma once

#include "spelling/SpellWords.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class SpellDictionary;

// The dictionaries of one run, each judging the words of its script: a
// Russian (or other Cyrillic) dictionary the Cyrillic words, the others the
// Latin ones. A word of a script no dictionary covers is not judged. Ё and е
// are one letter to it: a word is right when the dictionary has it spelt
// either way. Answers are remembered, since a bank repeats its words.
class Speller
{
public:
    // Dictionary names ("ru_RU", "en_US") and where to look for them.
    Speller(const QStringList& names, const QStringList& folders);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Where Debian puts the dictionaries of hunspell-ru, hunspell-en-us and
    // the others.
    static QStringList defaultFolders();
    static QStringList defaultNames();
    // The Debian package that brings a dictionary ("hunspell-ru" for ru_RU).
    static QString packageOf(const QString& name);
    static SpellWords::Script scriptOfDictionary(const QString& name);

    // The names given that no folder had.
    const QStringList& missing() const { return m_missing; }
    bool isEmpty() const { return m_dictionaries.empty(); }

    // True for a right word and for a word no dictionary here judges.
    bool check(const QString& word, SpellWords::Script script);
    // Up to `max` replacements, best first.
    QStringList suggest(const QString& word, SpellWords::Script script, int max = 7);
    // The word is right from now on (for this run: the caller keeps lists).
    void accept(const QString& word);

private:
    struct Entry
    {
        std::unique_ptr<SpellDictionary> dictionary;
        SpellWords::Script script;
    };
    bool known(const QString& word, SpellWords::Script script) const;
    bool knownWithYo(const QString& word, SpellWords::Script script) const;

    std::vector<Entry> m_dictionaries;
    QStringList m_missing;
    QHash<QString, bool> m_answers;
};
