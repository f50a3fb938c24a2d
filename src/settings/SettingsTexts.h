/*
 * Defines the dialog's wording as inline constants, so that all the sources including it share one
 * object for each text. They are initialized at program start in the order written here, which is
 * why a text joined from others has to stand below its parts. Texts with %1 or %2 are patterns to
 * be filled with QString::arg before they are shown; BaseFolderChoice does this with the base
 * folder messages. In the lists the position of an item matters as well as its wording.
 */
#pragma once

#include <QString>
#include <QStringList>

// Texts of the project settings dialog and of template files, spelt exactly as
// the user sees them (trailing and double blanks included).
namespace SettingsTexts {

inline const QString designTitle = QStringLiteral("ПРОЕКТ");
// The three closing blanks keep a gap before whatever is put after the prefix.
inline const QString titlePrefix = QStringLiteral("Параметры проекта:   ");

inline const QString attention = QStringLiteral("Внимание!");
// Names the apply button by the word in btOkCaption, in lower case; if that caption changes, this
// sentence has to follow.
inline const QString onlyAfterApply =
    QStringLiteral("Изменение настроек произойдет только после нажатия кнопки применить.");
// Two lines, the warning word and the sentence. Moved above either part, it would be built from a
// string that is not initialized yet.
inline const QString dialogHint = attention + QLatin1Char('\n') + onlyAfterApply;

// Buttons along the bottom.
inline const QString sbDefaultCaption = QStringLiteral("Установить настройки по умолчанию");
// Three lines: its own sentence, then the same two that make up dialogHint. A change to attention
// or onlyAfterApply therefore shows in both hints.
inline const QString sbDefaultHint =
    QStringLiteral("Нажмите для установки настроек проекта по умолчанию!") + QLatin1Char('\n') +
    attention + QLatin1Char('\n') + onlyAfterApply;
inline const QString btOkCaption = QStringLiteral("Применить");
inline const QString btOkHint = QStringLiteral("Сохранить сделанные измерения и закрыть окно");
inline const QString btCancelCaption = QStringLiteral("Отмена");
inline const QString btCancelHint = QStringLiteral("Закрыть окно не сохраняя изменения настроек");
inline const QString helpCaption = QStringLiteral("Справка");
inline const QString helpHint = QStringLiteral("Показать справку к программе");

// Page "Главные настройки".
inline const QString generalPage = QStringLiteral("Главные настройки");
inline const QString countBoxCaption = QStringLiteral("Количество");
// Quotes dublCaption word for word, so the two have to be changed together. CountPlanning keeps
// the rule by making the file count the upper bound of the questions; in one-file mode the line
// count of the selected file takes that place.
inline const QString countBoxHint =
    QStringLiteral("Если отмечен пункт \"Запретить дубли вопросов\", то количество вопросов не "
                   "может быть больше количества файлов!");
// Questions in one ticket, while countBilLabel below stands for the number of tickets in the whole
// project. CountPlanning treats the first as its input and proposes the second.
inline const QString countVopLabel = QStringLiteral("Вопросов в задании");
inline const QString countVopHint = QStringLiteral("Количество вопросов в одном задании");
inline const QString countBilLabel = QStringLiteral("Заданий");
inline const QString countBilHint = QStringLiteral("Количество заданий в проекте");
// The command behind this caption is CountPlanning::maximum: it first sets the questions to the
// number of files, as far as the current bound lets it, and then plans the tickets as
// btOptimCaption's command does.
inline const QString btMaxCaption = QStringLiteral("Максимально");
inline const QString btMaxHint =
    QStringLiteral("Установить максимальное количество заданий и вопросов в них");
// Here the question count the user typed is the starting point and is lowered only when there are
// too few files or lines for it. With 5 files and 8 questions typed it comes down to 5.
inline const QString btOptimCaption = QStringLiteral("Оптимально");
inline const QString btOptimHint = QStringLiteral(
    "Установить максимальное количество заданий, при выбранном количестве вопросов в них ");
inline const QString oneCaption = QStringLiteral("Вопросы одним файлом");
// The pieces are adjacent literals joined at compile time, so the blank that ends the first one is
// what separates the words. The equal parts are whole ones: 100 lines at 7 questions make 14
// tickets, and 2 lines are left over.
inline const QString oneHint = QStringLiteral(
    "Отметьте, если все вопросы проекта находятся в одном файле. Программа поделить их на "
    "равные части по количеству указанных Вами вопросов в одном задании");
// Switching this off also changes what planning proposes: the line counts no longer matter, and
// the tickets are set to 30 with an upper bound of 70.
inline const QString dublCaption = QStringLiteral("Запретить дубли вопросов");
inline const QString dublHint =
    QStringLiteral("Отметьте, чтобы запретить повторное использование вопросов в ваших заданиях");
inline const QString groupBox1Caption = QStringLiteral("Заголовок и шаблон");
inline const QString groupBox1Hint = QStringLiteral("Выберите заголовок задания и шаблон.");
inline const QString captNameLabel = QStringLiteral("Заголовок задания");
inline const QString captNameHint = QStringLiteral("Выбрать заголовок задания");
inline const QString shablCaption = QStringLiteral("Шаблон");
inline const QString shablHint = QStringLiteral("Включить или выключить использование шаблона");
inline const QString shablName1Hint = QStringLiteral("Выбрать шаблон для задания");

// The offered captions; the first one really ends in a blank.
inline const QStringList captions = {
    QStringLiteral("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ "),
    QStringLiteral("САМОСТОЯТЕЛЬНАЯ РАБОТА"),
    QStringLiteral("ТЕСТОВОЕ ЗАДАНИЕ"),
    QStringLiteral("ПРОВЕРОЧНАЯ РАБОТА"),
    QStringLiteral("БИЛЕТ"),
    QStringLiteral("ВАРИАНТ"),
    QStringLiteral("ЗАДАНИЕ"),
    QStringLiteral("ТЕСТ"),
};

// Page "Форматирование и шаблон".
inline const QString formatPage = QStringLiteral("Форматирование и шаблон");
// The double blank in the middle is part of the text as shown.
inline const QString rxShablHint = QStringLiteral(
    "Текущий шаблон. Вы можете редактировать  его, или выбрать другой шаблон для заданий.");
// What a screen reader calls the dialog's pages.
inline const QString pagesName = QStringLiteral("Страницы параметров проекта");
// What a screen reader calls the preview.
inline const QString rxShablName = QStringLiteral("Текущий шаблон");
inline const QString shablName2Hint = QStringLiteral("Выбрать щаблон для задания");
// The font button is the main window's font command and shows that command's hint.
inline const QString fontCommandHint =
    QStringLiteral("Настроить атрибуты шрифта выбранного слова или абзаца");
inline const QString sbSaveShablHint = QStringLiteral("Сохранить шаблон после редактирования");
inline const QString sbSaveAsShablHint = QStringLiteral("Сохранить шаблон под новым именем");
inline const QString pageControl3Hint = QStringLiteral("Установка паметров абзаца в заданиях");
inline const QString indentsCaption = QStringLiteral("Отступы");
inline const QString indentsHint = QStringLiteral("Установка отступов в Ваших заданиях");
// Go by the text rather than the first letter of the name: fIndentLabel is shown for the left
// indent and lIndentLabel for the first line.
inline const QString fIndentLabel = QStringLiteral("Слева");
inline const QString rIndentLabel = QStringLiteral("Справа");
inline const QString lIndentLabel = QStringLiteral("Первая строка");
inline const QString spacingCaption = QStringLiteral("Интервалы");
inline const QString spacingHint = QStringLiteral("Установка интервалов в Ваших заданиях");
inline const QString sBeforeLabel = QStringLiteral("Перед");
inline const QString sAfterLabel = QStringLiteral("После");
inline const QString lSpacingLabel = QStringLiteral("Между строк");
inline const QString pageControl2Hint =
    QStringLiteral("Установить положение элементов шаблона в заданиях");
inline const QString headTab = QStringLiteral("Шапка");
inline const QString headTabHint = QStringLiteral("Выберите заголовок билета");
inline const QString rTitHint = QStringLiteral("Положение шапки  заданий");
inline const QString captTab = QStringLiteral("Заголовок");
// The line break parts the hint into what the element is and what the user sets for it;
// signTabHint is built the same way.
inline const QString captTabHint =
    QStringLiteral("Первая строка шаблона. Заполняется автоматически из шаблона.\n"
                   "Установите положение титула относительно краев страницы.");
inline const QString rCaptHint = QStringLiteral("Положение заголовка заданий");
inline const QString signTab = QStringLiteral("Подпись");
inline const QString signTabHint =
    QStringLiteral("Подпись шаблона. Заполняется автоматически из шаблона.\n"
                   "Установите положение подписи относительно краев страницы.");
inline const QString rSignHint = QStringLiteral("Положение подписи заданий");
// Left, centre, right, at indexes 0, 1 and 2. Code that goes by the index depends on this order,
// so a new item belongs at the end.
inline const QStringList alignItems = {QStringLiteral("Слева"), QStringLiteral("Центр"),
                                       QStringLiteral("Справа")};

// Page "Шрифт и страница".
inline const QString fontPage = QStringLiteral("Шрифт и страница");
inline const QString rgFontCaption = QStringLiteral("Шрифт");
inline const QString rgFontHint = QStringLiteral("Установить атрибуты шрифта в заданиях проекта");
// The names offered under this label are the ones FontList prepares, which can include a Windows
// face that is present only through its metric twin.
inline const QString fontBoxLabel = QStringLiteral("Наименование");
inline const QString fontBoxHint = QStringLiteral("Выбрать наименование шрифта");
inline const QString sizeBoxLabel = QStringLiteral("Размер");
inline const QString sizeBoxHint = QStringLiteral("Выбрать размер шрифта");
inline const QString col1Caption = QStringLiteral("Цвет");
inline const QString col1Hint =
    QStringLiteral("Включить или выключить установку общего цвета шрифта вопросов в заданиях");
inline const QString colorBoxHint = QStringLiteral("Выбрать цвет шрифта вопросов");
inline const QString italicCaption = QStringLiteral("Курсив");
inline const QString italicHint = QStringLiteral("Установить наклонный шрифт");
inline const QString boldCaption = QStringLiteral("Жирный");
inline const QString boldHint = QStringLiteral("Установить жирный шрифт");
// Turns the styles off, so the text comes out plain. That is not the same as defaultSetCaption,
// whose hint promises that questions keep the style they have in their source.
inline const QString noneCaption = QStringLiteral("Обычный");
inline const QString noneHint = QStringLiteral("Отключить стили шрифта");
inline const QString defaultSetCaption = QStringLiteral("По умолчанию");
inline const QString defaultSetHint =
    QStringLiteral("Отключить форматирование стилей. Вопросы будут выводиться с исходным стилем ");
inline const QString perPageCaption = QStringLiteral("Заданий на одной странице");
// The second piece ends in two blanks, and both show up in the joined hint.
inline const QString perPageHint = QStringLiteral(
    "Установить количество заданий на одной логической странице. Включите для возможности  "
    "форматирования печатной страницы.");
// Item 0 means off, and from there on the index equals the number of tickets on a page: index 1 is
// one, index 5 is five. An item put in anywhere but at the end would break that match.
inline const QStringList perPageItems = {
    QStringLiteral("Откл"), QStringLiteral("Одно"),   QStringLiteral("Два"),
    QStringLiteral("Три"),  QStringLiteral("Четыре"), QStringLiteral("Пять"),
};
inline const QString hideCaption = QStringLiteral("Скрывать метку страницы");
inline const QString hideHint = QStringLiteral("Отметьте, если Вы хотите отключить видимость "
                                               "метки, разделяющей текст на отдельные "
                                               "логические страницы");

// Template files.
inline const QString newTemplateTitle = QStringLiteral("Создать новый шаблон");
inline const QString newTemplatePrompt = QStringLiteral("Имя шаблона:");
inline const QString newTemplateName = QStringLiteral("Demo1");
// %1 takes the file's name.
inline const QString saveTemplateQuestion = QStringLiteral("Сохранить изменения в файле %1?");
// Ends in a slash, so a file name can be put straight after it.
inline const QString templateFolderName = QStringLiteral("Shablons/");
// Without the dot, which has to be added when a name is put together: Shablons/ with Demo1 gives
// Shablons/Demo1.hbl.
inline const QString templateExtension = QStringLiteral("hbl");
// Bare names, with neither folder nor extension.
inline const QStringList designTemplateNames = {QStringLiteral("DEMO"), QStringLiteral("ВЕЛНА")};

// The base folder, chosen from the dialog.
inline const QString baseFolderLabel = QStringLiteral("Базовая папка:");
// Where the project's template is read from: %1 the file.
inline const QString templateFileShown = QStringLiteral("Файл шаблона: %1");
// This text, the one above and the one below are variants of one line for a file that is there,
// missing or outside the expected folders. They take the same single argument, so the choice of
// variant does not affect the arg call.
inline const QString templateFileMissing = QStringLiteral("Файл шаблона: %1 (файла нет)");
inline const QString templateFileOutside =
    QStringLiteral("Файл шаблона: %1 — вне папки программы и папки проекта; "
                   "компилятор спросит, использовать ли его");
inline const QString baseFolderButton = QStringLiteral("Выбрать...");
inline const QString baseFolderHint =
    QStringLiteral("Папка, в которой хранятся файлы вопросов, проекты, шаблоны и билеты");
// Title of the folder dialog that BaseFolderChoice::choose opens; baseFolderLabel is the form with
// a colon.
inline const QString baseFolderTitle = QStringLiteral("Базовая папка");
// %1 the folder, %2 the sub-folders it lacks.
inline const QString baseFolderMissing =
    QStringLiteral("В папке «%1» нет папок %2. Создать их и сделать эту папку базовой?");
// Shown only after the folder has been recorded; %1 is the path with the platform's own
// separators.
inline const QString baseFolderChanged = QStringLiteral(
    "Базовой папкой выбрана папка «%1». Программа будет работать с ней после перезапуска.");
// The counterpart for a failed recording, after which choose returns an empty string. Sub-folders
// created just before remain.
inline const QString baseFolderNotRecorded =
    QStringLiteral("Не удалось записать базовую папку «%1» в настройки программы.");
} // namespace SettingsTexts
