#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <memory>

class Hunspell;

// One Hunspell dictionary (an .aff and a .dic file), spoken to in QStrings
// whatever encoding the dictionary is written in.
class SpellDictionary
{
public:
    // The pair NAME.aff / NAME.dic in the first folder that has both; null
    // when none has. The name is a dictionary's own, "ru_RU", "en_US".
    static std::unique_ptr<SpellDictionary> open(const QString& name, const QStringList& folders);
    // Whether open() would find the pair, without reading it.
    static bool exists(const QString& name, const QStringList& folders);

    ~SpellDictionary();
    SpellDictionary(const SpellDictionary&) = delete;
    SpellDictionary& operator=(const SpellDictionary&) = delete;

    const QString& name() const { return m_name; }
    bool spell(const QString& word) const;
    QStringList suggest(const QString& word) const;
    // Accepted from now on, for this run (the way the dictionary accepts a
    // word of its own: "квант" also as "Квант" and "КВАНТ").
    void add(const QString& word);

private:
    SpellDictionary(const QString& name, const QString& aff, const QString& dic);
    std::string encode(const QString& word) const;
    QString decode(const std::string& bytes) const;

    QString m_name;
    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;
    // Both mutable: a converter keeps state between calls, not content.
    mutable QStringEncoder m_encoder;
    mutable QStringDecoder m_decoder;
};
