#pragma once

#include <QString>

// Texts every layer shares: the program's title, file errors, the options
// file and the option commands, spelt exactly as the user sees them.
namespace BaseTexts {
inline const QString appTitle = QStringLiteral("Varnoq");
inline const QString appVersionTitle = QStringLiteral("Varnoq 1.6");
inline const QString pageMarkText =
    QStringLiteral("Документ составлен и отпечатан с помощью программы Varnoq");
inline const QString optionsFileName = QStringLiteral("Varnoq.dat");
inline const QString cannotOpenFile = QStringLiteral("Не удаётся открыть файл «%1»");
inline const QString cannotReadFile = QStringLiteral("Не удаётся прочитать файл «%1»");
inline const QString cannotWriteFile = QStringLiteral("Не удаётся записать файл «%1»");
inline const QString fileShorterThanRecord = QStringLiteral("файл короче одной записи");
inline const QString notCp1251 =
    QStringLiteral("«%1» нельзя сохранить: в кодировке Windows-1251 нет знаков «%2». "
                   "Выберите имя или папку, записанные русскими или латинскими буквами.");
// The four commands of the "Опции" menu.
inline const QString startLoadCaption = QStringLiteral("Загружать последний проект");
inline const QString shortPathCaption = QStringLiteral("Короткое имя файла в заголовке");
inline const QString hideAnswerCaption = QStringLiteral("Отсекать ответы в тестовых файлах");
inline const QString algorithmCaptionPrefix = QStringLiteral("Алгоритм ");
} // namespace BaseTexts
