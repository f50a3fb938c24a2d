#pragma once

#include <QString>

// Texts of the application shell, spelt exactly as the user sees them.
namespace AppTexts {
// The compile run's progress window.
inline const QString progressCaption = QStringLiteral("Выполнено ...");
// Help, home page and the About box.
inline const QString homePage = QStringLiteral("https://varnoq.korvella.example/");
inline const QString makerMail = QStringLiteral("varnoq@korvella.example");
inline const QString aboutTicker = QStringLiteral(
    "Varnoq поможет Вам быстро составить нужное количество билетов из ваших вопросов, "
    "оформить и напечатать их.");
inline const QString aboutMaker = QStringLiteral("Разработка: Korvella");
inline const QString aboutAuthor = QStringLiteral("Команда Varnoq");
inline const QString aboutHomeLabel = QStringLiteral("HomePage     ");
inline const QString helpFolder = QStringLiteral("Help");
inline const QString helpChm = QStringLiteral("VARNOQ.chm");
inline const QString helpIndex = QStringLiteral("index.html");
inline const QString helpTitle = QStringLiteral("Справка Varnoq");
inline const QString helpMissing = QStringLiteral("Файл справки не найден: %1");
inline const QString helpClose = QStringLiteral("Закрыть");
// The type column of the file dialogs for a folder.
inline const QString folderType = QStringLiteral("Папка");
} // namespace AppTexts
