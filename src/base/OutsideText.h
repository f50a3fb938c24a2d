#pragma once

#include <QString>

// Text that comes from outside the program (a caption, a name in a lock
// file, a part name inside a package, a path) never decides where a file goes
// or how a message looks: it is made a plain name, or a plain line.
namespace OutsideText {

// A file name for use inside one folder, made from outside text and an
// extension of our own (".vop"). The rule:
// - a path separator ('/', '\'), NUL and every control character, the
//   characters Windows forbids in names (< > : " | ? *), line and paragraph
//   separators, direction overrides and unpaired surrogates become '_';
// - a name Windows reserves for a device (CON, PRN, AUX, NUL, COM1..COM9,
//   LPT1..LPT9, in any letter case, with or without an extension) gets '_'
//   appended to its stem;
// - an empty stem, or one of only dots, becomes '_' for each character (one
//   at least), so that the name is never "..", "." or hidden by accident;
// - the stem is cut so that the whole name takes at most maxNameBytes bytes
//   in UTF-8 (a lock file's and a temporary file's name still fit in the
//   usual 255-byte limit beside it), never inside a character.
// Everything else, a trailing blank included, is kept as typed.
QString fileName(const QString& stem, const QString& extension);
constexpr int maxNameBytes = 200;

// Whether a path may be given to the file system at all: a NUL would cut it
// short, and Qt refuses it with a warning on stderr.
bool isUsablePath(const QString& path);

// Outside text shown inside one of our messages: control characters, line
// breaks and tabs become blanks, runs of blanks one blank, the ends are
// trimmed, and text longer than maxLength characters is cut with "…". The
// result is one line; the message box itself shows it as plain text.
QString oneLine(const QString& text, int maxLength = 120);
// The same in the program's quotes: «text».
QString quoted(const QString& text, int maxLength = 120);

} // namespace OutsideText
