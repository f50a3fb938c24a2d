#pragma once

#include <QString>
#include <QStringList>

// Texts of the main window's state, the file commands and their dialogs,
// spelt exactly as the user sees them.
namespace WorkbenchTexts {
inline const QString untitledFile = QStringLiteral("UntitledFile");
inline const QString titleFormat = QStringLiteral("%1 - %2");
// After the file's name in the title while it is open only for reading.
inline const QString readOnlyTitle = QStringLiteral("%1 (только чтение)");
inline const QString saveFileQuestion = QStringLiteral("Сохранить изменения в файле %1?");
inline const QString totalFiles = QStringLiteral("Всего файлов    ");
inline const QString totalQuestions = QStringLiteral("Всего вопросов    ");
inline const QString ticketsFigure = QStringLiteral("Количество билетов ");
inline const QString questionsFigure = QStringLiteral("Количество вопросов ");
inline const QString runTime = QStringLiteral("Время работы: ");
// The hint of "Компилятор" while it is disabled: what it waits for.
inline const QString runNeedsFiles = QStringLiteral("Добавьте к проекту файлы вопросов");
inline const QString runNeedsCounts =
    QStringLiteral("Задайте число билетов и вопросов и нажмите «Применить»");
inline const QString optionsNotSaved =
    QStringLiteral("Настройки программы не сохранены, программа закроется без них.\n%1");

inline const QString questionExtension = QStringLiteral(".vop");
// An old Word file where LibreOffice is installed: %1 what the file is,
// %2 the new file.
inline const QString offerConversion =
    QStringLiteral("%1\n\nПреобразовать его с помощью LibreOffice в новый документ «%2» и "
                   "открыть? Файл .doc останется как был.");
// A file read in one format under a name that says another: %1 the file,
// %2 the format it holds, %3 the one its name says.
inline const QString formatDiffers = QStringLiteral(
    "Файл «%1» записан в формате %2, а по имени это файл в формате %3.\n\n"
    "Да — сохранить его в формате %3 (так, как говорит имя).\n"
    "Нет — сохранить под другим именем в формате %2, файл останется как был.\n"
    "Отмена — не сохранять.");

// Dialog captions (the dialogs' own titles; the commands' captions are in the window).
inline const QString openFileTitle = QStringLiteral("Открыть файл");
inline const QString openForEditTitle = QStringLiteral("Открыть файл для редактирования");
inline const QString openProjectTitle = QStringLiteral("Открыть проект");
inline const QString saveFileAsTitle = QStringLiteral("Сохранить файл как");
inline const QString saveProjectAsTitle = QStringLiteral("Сохранить проект как");

// File-type lists of the open dialogs and of the save dialog. Each entry is
// the text the user reads; the patterns the dialog filters by follow it in
// parentheses where the text does not already end with them.
inline const QStringList openFilters = {
    QStringLiteral("Все файлы (*.*)"),
    QStringLiteral("Все текстовые файлы (.vop;.rtf;txt) (*.vop *.rtf *.txt)"),
    QStringLiteral("Файлы проектов (.zpj) (*.zpj)"),
    QStringLiteral("RTF файлы (.rtf) (*.rtf)"),
    QStringLiteral("Текстовые файлы (.txt) (*.txt)"),
    QStringLiteral("Языковые ресурсы (.lng) (*.lng)"),
    QStringLiteral("Файлы вопросов (*.vop)"),
    QStringLiteral("Файлы вопросов (*.vop *.rtf *.docx *.odt *.txt)"),
};
inline const QStringList saveFilters = {
    QStringLiteral("Все файлы (*.*)"),
    QStringLiteral("Файлы вопросов (.vop) (*.vop)"),
    QStringLiteral("Файлы проектов(.zpj) (*.zpj)"),
    QStringLiteral("Файлы WORD (.rtf) (*.rtf)"),
    QStringLiteral("Текстовые файлы (.txt) (*.txt)"),
    QStringLiteral("Языковые ресурсы (.lng) (*.lng)"),
    QStringLiteral("Документы Word (.docx) (*.docx)"),
    QStringLiteral("Документы OpenDocument (.odt) (*.odt)"),
};
// Entries as the program numbers them (from 1); the dialogs count from 0.
constexpr int textFilesEntry = 2;
// Every kind of question file, Word's and LibreOffice's included: where the
// open dialogs start.
constexpr int questionFilesEntry = 8;
constexpr int projectFilesEntry = 3;
} // namespace WorkbenchTexts
