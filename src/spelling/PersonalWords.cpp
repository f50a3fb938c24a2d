/*
 * Keeps a word list in a text file that is read and rewritten whole. Both read and add go through
 * readBytes and wordsOf, so a word counts as present in add exactly when read would return it.
 */
#include "spelling/PersonalWords.h"

#include "base/Errors.h"
#include "base/SaveFile.h"
#include "spelling/SpellingTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace PersonalWords {

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(path, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got and reports no failure itself, so a partial read shows only
    // here.
    if (file.error() != QFileDevice::NoError)
        throw FileError::cannotRead(path, file.errorString());
    return bytes;
}

QStringList wordsOf(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    // trimmed() does not take off a byte order mark, which would otherwise stick to the first
    // word.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList words;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

} // namespace

QString defaultPath()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvella"),
                          QStringLiteral("Varnoq"));
    return QFileInfo(store.fileName()).absolutePath() + QStringLiteral("/Varnoq-words.txt");
}

QStringList read(const QString& path)
{
    return wordsOf(readBytes(path));
}

void add(const QString& path, const QString& word)
{
    const QString clean = word.trimmed();
    bool blank = clean.isEmpty();
    for (const QChar c : clean)
        blank = blank || c.isSpace();
    if (blank)
        throw VarnoqError(SpellingTexts::badPersonalWord.arg(word));
    QByteArray bytes = readBytes(path);
    // The comparison is case-sensitive, and a word already present leaves the file unwritten.
    if (wordsOf(bytes).contains(clean))
        return;
    // A last line without its newline would merge with the new word: alpha and beta would become
    // alphabeta.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += clean.toUtf8() + '\n';
    // The settings folder is made by the first setting saved, which may not
    // have come yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    saveBytes(path, bytes);
}

} // namespace PersonalWords
