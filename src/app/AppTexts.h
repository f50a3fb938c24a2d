#pragma once

#include <QString>

// Texts of the application shell, spelt exactly as the user sees them.
namespace AppTexts {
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
inline const QString helpClose = QStringLiteral("Закрыть");
// The type column of the file dialogs for a folder.
inline const QString folderType = QStringLiteral("Папка");
// The program's own file types, by their extension: the desktop's type
// database may not know them, or take a project for another program's file.
inline const QString projectType = QStringLiteral("Проект Varnoq");
inline const QString questionsType = QStringLiteral("Файл вопросов Varnoq");
inline const QString templateType = QStringLiteral("Шаблон билета Varnoq");
// The first start of an installed program: the user's own base folder.
inline const QString personalBaseName = QStringLiteral("Varnoq");
inline const QString personalBaseCreated = QStringLiteral(
    "Создана базовая папка «%1» с примерами: файлы вопросов, проекты, шаблоны и билеты "
    "хранятся в ней. Другую папку (например, общую папку кафедры) можно выбрать в окне "
    "«Параметры Проекта».");
inline const QString personalBaseUsed = QStringLiteral(
    "Базовая папка программы — «%1». Другую папку можно выбрать в окне «Параметры Проекта».");
inline const QString personalBaseFailed = QStringLiteral(
    "Не удалось создать базовую папку «%1». Примеры открыты только для чтения; выберите "
    "базовую папку в окне «Параметры Проекта».");
inline const QString personalBaseNotRecorded = QStringLiteral(
    "Базовая папка «%1» создана, но её не удалось записать в настройки: при следующем запуске "
    "программа снова будет искать её.");
// The recorded base folder is gone (deleted, or the package removed and
// installed again while the settings stayed). %1 the folder.
inline const QString baseLostQuestion = QStringLiteral(
    "Базовая папка «%1» не найдена: она удалена или недоступна. Создать её заново из "
    "примеров? Если нет, выберите другую папку в окне «Параметры Проекта».");
inline const QString baseLostRecreated =
    QStringLiteral("Базовая папка «%1» не найдена и создана заново из примеров.");
inline const QString baseLostNotRecreated = QStringLiteral(
    "Базовая папка «%1» не найдена, и создать её заново не удалось. Выберите базовую папку "
    "в окне «Параметры Проекта».");
inline const QString baseLostNoDemo = QStringLiteral(
    "Базовая папка «%1» не найдена: она удалена или недоступна. Выберите базовую папку в "
    "окне «Параметры Проекта».");
} // namespace AppTexts
