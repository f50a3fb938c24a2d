/*
 * Holds the Russian messages and labels of the formula code as shared constants. An error message
 * is built in two steps: the text for the error gets its own details, and the result goes into
 * errorAt as %2 beside the position. The numbers of the markers must stay as they are, because
 * callers fill them by number. Backslashes are doubled for C++ and appear once on the screen.
 */
#pragma once

#include <QString>

// Texts of the formula subsystem, spelt exactly as the user sees them.
namespace FormulaTexts {
// %1 the position (1 for the first character), %2 what is wrong there.
inline const QString errorAt = QStringLiteral("Ошибка в формуле, позиция %1: %2");
inline const QString emptyFormula = QStringLiteral("формула пуста");
// %1 is the length limit; the error is placed at the first character beyond it.
inline const QString tooLong = QStringLiteral("формула слишком длинная (больше %1 знаков)");
// %1 is the depth limit, counted over nested commands and braced groups together.
inline const QString tooDeep = QStringLiteral("слишком глубокая вложенность (больше %1 уровней)");
inline const QString unclosedBrace = QStringLiteral("не закрыта фигурная скобка «{»");
inline const QString strayBrace = QStringLiteral("лишняя закрывающая скобка «}»");
// %1 the command, with its backslash.
inline const QString unknownCommand = QStringLiteral("неизвестная команда «%1»");
// %1 is a command with its backslash, or the sign ^ or _ when a script has nothing after it.
inline const QString missingArgument = QStringLiteral("после «%1» нужен аргумент");
inline const QString missingBrace = QStringLiteral("после «%1» нужна фигурная скобка «{»");
inline const QString doubleSuperscript = QStringLiteral("два верхних индекса подряд");
inline const QString doubleSubscript = QStringLiteral("два нижних индекса подряд");
// %1 is the sign itself, ^ or _.
inline const QString scriptWithoutBase = QStringLiteral("индекс «%1» без основания");
inline const QString leftWithoutRight = QStringLiteral("«\\left» без парной «\\right»");
inline const QString rightWithoutLeft = QStringLiteral("«\\right» без парной «\\left»");
inline const QString middleOutside = QStringLiteral("«\\middle» вне пары «\\left» … «\\right»");
// %1 is the command after which the bracket was expected; the dot that ends the list stands for no
// bracket.
inline const QString badDelimiter = QStringLiteral("после «%1» нужна скобка: ( ) [ ] \\{ \\} | . ");
// %1 the environment's name.
inline const QString unknownEnvironment = QStringLiteral("неизвестное окружение «%1»");
// Both markers are %1, so a single argument fills the two places.
inline const QString beginWithoutEnd = QStringLiteral("«\\begin{%1}» без парного «\\end{%1}»");
inline const QString endWithoutBegin = QStringLiteral("«\\end{%1}» без парного «\\begin»");
// %1 the environment begun, %2 the one ended.
inline const QString endMismatch = QStringLiteral("«\\begin{%1}» закрыт командой «\\end{%2}»");
inline const QString ampersandOutside = QStringLiteral("знак «&» вне матрицы или системы");
inline const QString unclosedText = QStringLiteral("не закрыт текст «\\text{»");
inline const QString unclosedOptions = QStringLiteral("не закрыта квадратная скобка «[»");
// %1 the property, %2 the command.
inline const QString unknownOption = QStringLiteral("у команды «%2» нет свойства «%1»");
// %1 a column letter.
inline const QString badColumn = QStringLiteral("столбец «%1»: ожидается l, c или r");
} // namespace FormulaTexts

// The formula dialog and the insert command.
namespace FormulaTexts {
inline const QString insertFomylaCaption = QStringLiteral("InsertFomyla");
inline const QString insertFomylaHint = QStringLiteral("Вставить формулу");
inline const QString dialogTitle = QStringLiteral("Формула");
inline const QString inputLabel = QStringLiteral("Формула в записи TeX:");
inline const QString insert = QStringLiteral("Вставить");
inline const QString cancel = QStringLiteral("Отмена");
inline const QString replacesObject =
    QStringLiteral("Выделен старый объект формулы (Equation.3); он будет заменён новой формулой.");
inline const QString emptyPreview = QStringLiteral("Введите формулу, например \\frac{a}{b}");
} // namespace FormulaTexts
