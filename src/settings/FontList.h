#pragma once

#include <QString>
#include <QStringList>

// The names the font picker of the settings dialog offers.
namespace FontList {

// The installed families, plus each common Windows face whose metric twin is
// installed (fontconfig draws "Times New Roman" with Liberation Serif and so
// on). Without them a project would name a font the picker cannot select,
// and every project made on Windows would differ from its own dialog.
// Sorted without regard to letter case, no duplicates.
QStringList pickerNames(const QStringList& installedFamilies);
QStringList pickerNames(); // from the font database

// Index of name in names, letter case ignored; -1 when not listed.
int indexOf(const QStringList& names, const QString& name);

} // namespace FontList
