#pragma once

#include <QString>
#include <QTextCharFormat>
#include <optional>

class QTextCursor;

// What the symbol table and the picture command put into the text. Both go
// straight into the document at the caret, in place of the selection, as one
// undo step; the clipboard is the user's and is never touched.
namespace SymbolTable {

// The list offers the single-byte codes 97..255: 159 characters, from the
// Latin a on.
inline constexpr int firstCode = 97;
inline constexpr int lastCode = 255;
inline constexpr int codeCount = lastCode - firstCode + 1;

// The character sets of the "Кодировка" box.
enum Charset { Ansi = 0, Default = 1, Symbol = 2 };

// Fonts whose codes draw signs, not letters (Symbol, MT Extra, Wingdings,
// Webdings, Marlett): the ones RTF marks as symbol fonts.
bool isSymbolFont(const QString& fontName);

// The character a code shows in the font and character set. A symbol font
// (with its own or the default set) shows its sign: Symbol's as the Unicode
// character it draws, the others' as their private-use code, which is how a
// document holds them and how they are written back as the font's own code.
// Anything else shows a letter: Windows-1252 in the ANSI set, Windows-1251,
// the system's code page, otherwise.
QChar character(int code, const QString& fontName, int charset);
// All codeCount of them, in ascending order of code.
QString characters(const QString& fontName, int charset);

// The attributes an inserted character gets: the table's font (name, size,
// black, regular). A symbol font asked for with the ANSI set shows letters,
// which are not its signs: those take the text's own face.
QTextCharFormat characterFormat(const QString& fontName, int charset, int size);

// Marks a character put in by the symbol table, as long as it stays in the
// document: typing after it goes on in the text's attributes.
inline constexpr int insertedSign = QTextFormat::UserProperty + 300;

// Where the caret stands just after a character of the symbol table, with no
// other such character after it, the attributes typing there takes: those of
// the nearest text before the sign in its paragraph, else of the text after
// the caret, else of the paragraph, with whatever was chosen at the caret
// since (bold, say) kept. Words typed after α are then the text's, not
// Symbol's codes, however the caret came there. Empty anywhere else.
std::optional<QTextCharFormat> typingFormat(const QTextCursor& caret);

// Puts the character of the code in place of the selection (or at the caret);
// the caret ends after it, and what is typed there next takes the attributes
// in force before the insert, not the sign's.
void insert(QTextCursor& caret, int code, const QString& fontName, int charset, int size);

} // namespace SymbolTable

namespace PictureInsert {

// The file types the picture command offers and reads.
QStringList fileExtensions();

// Reads the picture file (BMP, ICO, GIF, PNG, JPEG; WMF and EMF drawn by our
// own players) and puts it in place of the selection as a picture of the text,
// one undo step; the caret ends after it. A file that cannot be read or holds
// no picture throws FileError with a Russian message, and nothing changes.
void insertFromFile(QTextCursor& caret, const QString& path);

} // namespace PictureInsert
