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

// Files none of our readers takes: %1 the file. Each says what the file is
// and what to do with it.
inline const QString wordBinary = QStringLiteral(
    "Файл «%1» — документ Word 97–2003 (.doc), Varnoq не читает этот формат. "
    "Откройте его в Word или LibreOffice и сохраните как .docx.");
inline const QString encrypted = QStringLiteral(
    "Файл «%1» защищён паролем. Откройте его в Word или LibreOffice, снимите пароль "
    "и сохраните документ заново.");
inline const QString officeBinary = QStringLiteral(
    "Файл «%1» — документ Microsoft Office старого формата (таблица, презентация или другой), "
    "а не текст. Сохраните вопросы в Word или LibreOffice как .docx, .odt или .rtf.");
inline const QString pdfFile = QStringLiteral(
    "Файл «%1» — документ PDF, Varnoq не читает PDF. Откройте документ, из которого "
    "сделан PDF, или перенесите текст вопросов в новый файл вопросов.");
inline const QString pictureFile = QStringLiteral(
    "Файл «%1» — рисунок, а не файл вопросов. Рисунок вставляется в открытый файл вопросов "
    "кнопкой «Вставка рисунка».");
inline const QString otherZip = QStringLiteral(
    "Файл «%1» — архив ZIP, но не документ Word (.docx) и не текст OpenDocument (.odt): "
    "например, таблица или презентация. Сохраните вопросы как .docx, .odt или .rtf.");
inline const QString programFile = QStringLiteral("Файл «%1» — программа, а не файл вопросов.");
inline const QString binaryFile = QStringLiteral(
    "Файл «%1» — не текст и не документ, который читает Varnoq "
    "(.vop, .rtf, .txt, .docx, .odt).");
// The names of the formats in questions about them.
inline const QString formatRtf = QStringLiteral("RTF");
inline const QString formatDocx = QStringLiteral("Word (.docx)");
inline const QString formatOdt = QStringLiteral("OpenDocument (.odt)");
inline const QString formatPlainText = QStringLiteral("простой текст");
} // namespace RichTextTexts
