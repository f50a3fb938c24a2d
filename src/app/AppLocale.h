#pragma once

class QCoreApplication;

// The program speaks Russian whatever language the desktop or the
// environment asks for: Qt's own texts (standard buttons, file dialogs) and
// what the default locale formats (numbers, dates, sizes, file types).
namespace AppLocale {

// Makes Russian (Russia) the default locale and installs Qt's Russian
// translations into the application. False when the translations could not
// be loaded; the program then runs with Qt's English standard texts.
bool install(QCoreApplication& app);

} // namespace AppLocale
