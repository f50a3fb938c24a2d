#pragma once

#include <QString>

// Texts of the application shell, spelt exactly as the user sees them.
namespace AppTexts {
inline const QString appTitle = QStringLiteral("Varnoq");
inline const QString appVersionTitle = QStringLiteral("Varnoq 1.6");
inline const QString pageMarkText =
    QStringLiteral("Документ составлен и отпечатан с помощью программы Varnoq");
inline const QString optionsFileName = QStringLiteral("Varnoq.dat");

inline const QString cannotOpenFile = QStringLiteral("Не удаётся открыть файл «%1»");
inline const QString cannotReadFile = QStringLiteral("Не удаётся прочитать файл «%1»");
inline const QString cannotWriteFile = QStringLiteral("Не удаётся записать файл «%1»");
inline const QString fileShorterThanRecord = QStringLiteral("файл короче одной записи");
inline const QString notCp1251 = QStringLiteral(
    "«%1» нельзя сохранить: в кодировке Windows-1251 нет знаков «%2». "
    "Выберите имя или папку, записанные русскими или латинскими буквами.");

// The four commands of the "Опции" menu.
inline const QString startLoadCaption = QStringLiteral("Загружать последний проект");
inline const QString shortPathCaption = QStringLiteral("Короткое имя файла в заголовке");
inline const QString hideAnswerCaption = QStringLiteral("Отсекать ответы в тестовых файлах");
inline const QString algorithmCaptionPrefix = QStringLiteral("Алгоритм ");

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
} // namespace AppTexts
