#pragma once

#include <QString>

// What the spelling check says to the user, spelt as shown.
namespace SpellingTexts {
inline const QString command = QStringLiteral("Проверка орфографии");
inline const QString commandHint =
    QStringLiteral("Проверка орфографии: подчёркивать слова с ошибками");
// With no dictionary at all the command is disabled and says why.
inline const QString noDictionaries =
    QStringLiteral("Проверка орфографии недоступна: не установлены словари. Установите пакеты "
                   "hunspell-ru и hunspell-en-us");
// One of the two missing: the other one still checks its words.
inline const QString missingDictionary =
    QStringLiteral("Проверка орфографии: нет словаря %1, установите пакет %2");

inline const QString skipAll = QStringLiteral("Пропустить все");
inline const QString addToDictionary = QStringLiteral("Добавить в словарь");
inline const QString noSuggestions = QStringLiteral("(нет вариантов)");

// The personal word list.
inline const QString badPersonalWord =
    QStringLiteral("«%1» нельзя добавить в словарь: слово не должно содержать пробелов");

// The command-line check.
inline const QString unknownDictionary = QStringLiteral("Словарь «%1» не найден (искали в %2)");
inline const QString noDictionaryFound =
    QStringLiteral("Не найдено ни одного словаря: установите пакеты hunspell-ru и hunspell-en-us");
inline const QString dictionaryMissingWarning =
    QStringLiteral("Нет словаря %1 (пакет %2): слова этого языка не проверяются");
} // namespace SpellingTexts
