#pragma once

#include <QString>

// Texts of the rich-text layer, spelt exactly as the user sees them.
namespace RichTextTexts {
// %1 the file, %2 the characters Windows-1251 has no byte for.
inline const QString plainTextLosesCharacters = QStringLiteral(
    "Файл «%1» не сохранён: в кодировке Windows-1251 простого текста нет знаков «%2». "
    "Сохраните документ в формате RTF (.vop или .rtf).");
// %1 the file, %2 how many pictures and objects the document holds.
inline const QString plainTextLosesPictures = QStringLiteral(
    "Файл «%1» не сохранён: в простом тексте нельзя сохранить рисунки и объекты (%2). "
    "Сохраните документ в формате RTF (.vop или .rtf).");
} // namespace RichTextTexts
