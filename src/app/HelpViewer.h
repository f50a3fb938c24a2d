#pragma once

#include <QString>

class QWidget;

// The "Справка" and "Домашняя страница" commands: the help file in a CHM
// viewer when one is installed, otherwise the HTML help of the base folder's
// Help folder in a help window; the home page in the desktop's browser.
// Neither reports anything when it cannot be shown.
namespace HelpViewer {

// A CHM viewer program found on the PATH, or empty.
QString chmViewer();

// Opens the help; returns the help window when our own help is shown (null
// when an outside viewer took over).
QWidget* showHelp(const QString& baseDir, QWidget* parent);

void openHomePage();

} // namespace HelpViewer
