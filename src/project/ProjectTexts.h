/*
 * Holds the wording shown to the user together with the file extensions and folder names of the
 * project subsystem. The constants are inline, so every source file that includes them shares one
 * object of each. StoredPath takes its sub-folder names and the marker for an unsaved project from
 * here, so changing those entries changes which files are found, not just what is displayed.
 */
#pragma once

#include <QString>

// Texts of the project subsystem, spelt exactly as the user sees them.
namespace ProjectTexts {
// Also serves as a value: StoredPath::projectDirOf compares a project path with this text and
// returns an empty folder on a match.
inline const QString untitledProject = QStringLiteral("Untitled");
inline const QString earlierVersion =
    QStringLiteral("Файл создан в более ранней версии программы. Заново соберите проект!");
inline const QString noFilesInProject = QStringLiteral("В проекте нет файлов");
// The number is fixed in the sentence, with no placeholder, so it does not follow a limit changed
// in code.
inline const QString fifteenFilesLimit = QStringLiteral("В проект можно включить не более 15 файлов");
// A file whose row (name and question count) is already in the list.
inline const QString alreadyListed = QStringLiteral("Файл %1 уже есть в списке файлов проекта");
// The question-file list and the project commands.
inline const QString saveProjectQuestion = QStringLiteral("Сохранить изменения в проекте %1?");
inline const QString fileMissingCreate = QStringLiteral("Файл %1 не существует. Создать?");
inline const QString done = QStringLiteral("Выполнено");
inline const QString renameCaption = QStringLiteral("Переименование файла: ");
inline const QString renamePrompt = QStringLiteral("Введите новое имя");
inline const QString renamedExtension = QStringLiteral(".VOP");
inline const QString projectExtension = QStringLiteral(".zpj");
// StoredPath looks for this folder, Vops and Shablons with letter case ignored, but newFileTarget
// builds new paths with exactly this spelling.
inline const QString projectsFolder = QStringLiteral("Projects");
inline const QString questionsFolder = QStringLiteral("Vops");
inline const QString ticketsFolder = QStringLiteral("Tickets");
inline const QString templatesFolder = QStringLiteral("Shablons");

// The parameters panel: the title of the left column and the twelve keys.
inline const QString paramTitle = QStringLiteral("ПРОЕКТ");
inline const QString paramCaption = QStringLiteral("Заголовок задания");
inline const QString paramFont = QStringLiteral("Шрифт");
// The five leading spaces are part of the string, so a comparison with the bare word fails.
inline const QString paramSize = QStringLiteral("     Размер");
inline const QString paramStyle = QStringLiteral("     Стиль");
inline const QString paramColor = QStringLiteral("     Цвет");
inline const QString paramTickets = QStringLiteral("Количество заданий");
inline const QString paramQuestions = QStringLiteral("Вопросов в задании");
inline const QString paramOneFile = QStringLiteral("Вопросы одним файлом");
inline const QString paramNoDuplicates = QStringLiteral("Запретить дубли вопросов");
inline const QString paramTemplate = QStringLiteral("Шаблон");
inline const QString paramHideMark = QStringLiteral("Скрывать метку");
inline const QString paramPerPage = QStringLiteral("Заданий на странице");
inline const QString byDefault = QStringLiteral("По умолчанию");
inline const QString noTemplate = QStringLiteral("Без шаблона");
inline const QString yes = QStringLiteral("да");
inline const QString no = QStringLiteral("нет");
} // namespace ProjectTexts
