#pragma once

#include <QString>
#include <QStringList>

// The user's own dictionary: a text file in the settings folder, one word a
// line, UTF-8, read at every start and grown by "Добавить в словарь".
namespace PersonalWords {

// ~/.config/Korvella/Varnoq-words.txt: beside the program's settings file.
QString defaultPath();

// The words of the file; none when there is no file. Blank lines and blanks
// around a word are no part of it. Throws FileError when the file exists but
// cannot be read.
QStringList read(const QString& path);

// Adds the word at the end (once), through the save routine: a failed write
// leaves the file as it was and throws FileError. A word with blanks in it
// is refused with a VarnoqError.
void add(const QString& path, const QString& word);

} // namespace PersonalWords
