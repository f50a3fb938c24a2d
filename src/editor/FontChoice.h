#pragma once

#include <QFont>
#include <QTextCharFormat>

// The font dialog's way in and out. A face the text names may be a
// fontconfig alias ("Times New Roman" is Liberation Serif on Debian), which
// a font dialog cannot select: it opens on the face the alias stands for,
// and the alias stays in the text unless another face is chosen. Only what
// the user changed in the dialog is written back.
namespace FontChoice {

// The font in force for the attributes: the installed face the name
// resolves to, the size in points (the document's where the text sets
// none), bold, italic, underline and strike-out.
QFont initialFont(const QTextCharFormat& format, const QFont& documentFont);

// What differs between the font the dialog opened with and the one it
// returned, as a change to merge; an empty format when nothing differs.
QTextCharFormat change(const QFont& opened, const QFont& chosen);

} // namespace FontChoice
