/*
 * Holds the editor's user-visible strings as inline constants, so that all sources including the
 * header share one object for each. They are built during static initialisation, so another
 * global's initialiser should not rely on them.
 */
#pragma once

#include <QString>

// Captions, hints and messages of the question editor's commands, spelt
// exactly as the user sees them (trailing blanks included).
namespace EditorTexts {
// Categories of the commands.
inline const QString formatCategory = QStringLiteral("Формат");
inline const QString fontCategory = QStringLiteral("Шрифт");
inline const QString insertCategory = QStringLiteral("Вставка");
inline const QString serviceCategory = QStringLiteral("Сервис");

// The formatting toolbar.
inline const QString fontSizeHint = QStringLiteral("Размер шрифта");
inline const QString fontNameHint = QStringLiteral("Шрифт");
inline const QString fontColorHint = QStringLiteral("Цвет шрифта");
inline const QString backColorHint = QStringLiteral("Цвет выделения");

inline const QString left = QStringLiteral("Влево");
inline const QString centre = QStringLiteral("Центр");
inline const QString centreHint = QStringLiteral("По центру");
inline const QString richt = QStringLiteral("Вправо");
inline const QString bold = QStringLiteral("Жирный");
inline const QString italic = QStringLiteral("Курсив");
inline const QString underline = QStringLiteral("Подчеркнутый");
inline const QString topIndex = QStringLiteral("Верхний индекс");
inline const QString bottonIndex = QStringLiteral("Нижний индекс");
// The Font command has no caption, so this hint also serves as its button's accessible name.
inline const QString fontHint =
    QStringLiteral("Настроить атрибуты шрифта выбранного слова или абзаца");

// Inserts and small tools.
inline const QString insertSymbol = QStringLiteral("Вставка символа");
inline const QString insertImage = QStringLiteral("Вставка рисунка");
inline const QString calculator = QStringLiteral("Калькулятор");
// Replaces the calculator's ordinary hint when none of the known programs is found on the path.
inline const QString noCalculatorHint =
    QStringLiteral("Калькулятор: на этом компьютере не найдена программа-калькулятор");
inline const QString langKey = QStringLiteral("Раскладка клавиатуры");
inline const QString langKeyHint = QStringLiteral(
    "Раскладка клавиатуры: переключается средствами рабочего стола (например, Alt+Shift)");
inline const QString openPictureTitle = QStringLiteral("Открыть рисунок");
// The toolbar splits this at each double semicolon into a list of filters, so that pair must not
// occur inside a filter.
inline const QString pictureFilters = QStringLiteral(
    "Все рисунки (*.bmp *.ico *.wmf *.emf *.gif *.png *.jpg *.jpeg);;"
    "Точечные рисунки (*.bmp);;Значки (*.ico);;Метафайлы (*.wmf);;"
    "Расширенные метафайлы (*.emf);;Рисунки GIF (*.gif);;Рисунки PNG (*.png);;"
    "Рисунки JPEG (*.jpg *.jpeg)");
// %1 takes the file and %2 the reason after the colon.
inline const QString pictureUnreadable =
    QStringLiteral("Не удаётся прочитать рисунок из файла «%1»: %2");
inline const QString pictureNotAPicture =
    QStringLiteral("файл не содержит рисунка известного программе вида");

// Numbering and the page marker.
inline const QString autoNumer = QStringLiteral("Автонумерация");
// This and the next text name what the next click will do: the "on" wording is shown while
// numbering is off, and the other while it is on.
inline const QString autoNumerOn = QStringLiteral("Включить автонумерацию");
inline const QString autoNumerOff = QStringLiteral("Отключить автонумерацию");
inline const QString insertLabel = QStringLiteral("Новая страница");
// The context menu's wording for the command that the toolbar calls by the text above.
inline const QString insertLabelMenu = QStringLiteral("Вставить метку - разделитель");
inline const QString cursorPos = QStringLiteral("Строка: %1    Позиция: %2");

// The symbol table.
inline const QString symbolCaption = QStringLiteral("Таблица символов");
inline const QString chooseFont = QStringLiteral("Выберите шрифт");
// What a screen reader calls the list of characters.
inline const QString symbolList = QStringLiteral("Символы шрифта");
inline const QString symbolSize = QStringLiteral("Размер шрифта");
inline const QString charset = QStringLiteral("Кодировка");
inline const QString insertBtn = QStringLiteral("Вставить");
inline const QString cancelBtn = QStringLiteral("Отмена");
inline const QString closeBtn = QStringLiteral("Закрыть");
} // namespace EditorTexts
