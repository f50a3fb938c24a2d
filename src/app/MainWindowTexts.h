#pragma once

#include <QString>

// Captions and hints of the main window's commands and labels, spelt exactly
// as the user sees them. A hint equal to its caption is not repeated.
namespace MainWindowTexts {
// The top strip's drop-down buttons.
inline const QString projectMenu = QStringLiteral("Проект");
inline const QString optionsMenu = QStringLiteral("Опции");
inline const QString editMenu = QStringLiteral("Правка");
inline const QString helpMenu = QStringLiteral("Помощь");

// The menu bar: every command of the window under a menu, for the keyboard.
// The underlined letters differ from one another.
inline const QString fileMenuBar = QStringLiteral("&Файл");
inline const QString editMenuBar = QStringLiteral("&Правка");
inline const QString formatMenuBar = QStringLiteral("Фор&мат");
inline const QString insertMenuBar = QStringLiteral("&Вставка");
inline const QString projectMenuBar = QStringLiteral("Пр&оект");
inline const QString optionsMenuBar = QStringLiteral("Оп&ции");
inline const QString helpMenuBar = QStringLiteral("&Справка");
// Menu items of commands whose toolbar button has only a picture.
inline const QString fontItem = QStringLiteral("Шрифт…");
inline const QString formulaItem = QStringLiteral("Вставить формулу…");
// Items that put the keyboard into the toolbar's boxes.
inline const QString fontNameItem = QStringLiteral("Название шрифта");

inline const QString projectParameters = QStringLiteral("Параметры проекта");
inline const QString questionFiles = QStringLiteral("Файлы вопросов");
inline const QString toolBarMore = QStringLiteral("Другие кнопки панели");
inline const QString menuBarMore = QStringLiteral("Другие меню");
// What a screen reader calls the editor.
inline const QString editorName = QStringLiteral("Текст файла");
inline const QString splitterHint = QStringLiteral("Вы можете перемещать границу между полями");

// "Проект"
inline const QString openProject = QStringLiteral("Открыть проект");
inline const QString saveProject = QStringLiteral("Сохранить проект");
inline const QString saveAsProject = QStringLiteral("Сохранить проект как..");
inline const QString saveAsProjectHint = QStringLiteral("Сохранить проект как...");
inline const QString createNewProject = QStringLiteral("Создать новый проект");
inline const QString tools = QStringLiteral("Параметры Проекта");
inline const QString toolsHint = QStringLiteral("Параметры проекта");
inline const QString run = QStringLiteral("Компилятор");
inline const QString runHint = QStringLiteral("Выполнить проект");
inline const QString exit = QStringLiteral("Выход");

// "Правка"
inline const QString editCopy = QStringLiteral("Копировать");
inline const QString editCut = QStringLiteral("Вырезать");
inline const QString editDelete = QStringLiteral("Удалить");
inline const QString editPaste = QStringLiteral("Вставить");
inline const QString editSelectAll = QStringLiteral("Выделить все");
inline const QString editUndo = QStringLiteral("Вернуть");
inline const QString editRedo = QStringLiteral("Повторить");

// "Помощь"
inline const QString helpAbout = QStringLiteral("О программе");
inline const QString helpContents = QStringLiteral("Справка");
inline const QString helpContentsHint = QStringLiteral("Показать справку к программе");
inline const QString homePage = QStringLiteral("Домашняя страница");

// The list toolbar.
inline const QString addVop = QStringLiteral("Добавить файл к проекту");
inline const QString delVop = QStringLiteral("Удалить файл из проекта");
inline const QString moveUp = QStringLiteral("Переместить файл вверх");
inline const QString moveDown = QStringLiteral("Переместить файл вниз");
inline const QString reNameF = QStringLiteral("Переименовать файл");

// Question-file commands.
inline const QString fileOpen = QStringLiteral("&Открыть файл");
inline const QString fileOpenHint = QStringLiteral("Открыть файл");
inline const QString openFileRed = QStringLiteral("Открыть файл для редактирования");
inline const QString fileSave = QStringLiteral("Сохранить файл");
inline const QString fileSaveAs = QStringLiteral("Сохранить файл как..");
inline const QString fileSaveAsHint = QStringLiteral("Сохранить файл как...");
inline const QString fileClear = QStringLiteral("Закрыть файл");
inline const QString fileClearHint = QStringLiteral("Закрыть файл ");
inline const QString printDlg = QStringLiteral("Предпросмотр");
// The file status bar's mark while the editor's file is open only for reading.
inline const QString readOnlyPanel = QStringLiteral("только чтение");
// Converting an old Word file with LibreOffice: %1 the file, %2 why not.
inline const QString conversionTitle = QStringLiteral("Преобразование документа");
inline const QString conversionProgress =
    QStringLiteral("LibreOffice преобразует «%1» в документ .docx…");
inline const QString conversionCancel = QStringLiteral("Отмена");
inline const QString conversionFailed =
    QStringLiteral("LibreOffice не смог преобразовать файл «%1»: %2");
inline const QString conversionNotStarted = QStringLiteral("программа не запустилась");
inline const QString conversionTooLong = QStringLiteral("преобразование не закончилось за 3 минуты");
inline const QString conversionNoResult = QStringLiteral("документ .docx не получился");
inline const QString conversionTargetTaken = QStringLiteral("файл с таким именем уже есть");
} // namespace MainWindowTexts
