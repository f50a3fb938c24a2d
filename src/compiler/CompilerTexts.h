#pragma once

#include <QString>

// Texts of the ticket compiler, spelt exactly as the user sees them.
namespace CompilerTexts {
inline const QString noFilesInProject = QStringLiteral("В проекте нет файлов");
inline const QString noFileSelected = QStringLiteral("Не выбран файл вопросов ");
inline const QString moreQuestionsThanFiles =
    QStringLiteral("Количество вопросов > Количество файлов ");
inline const QString moreTicketsThanQuestions =
    QStringLiteral("Количество билетов > Количество вопросов");
// Status bar panels 1 and 2 and the time label, each followed by a number.
inline const QString ticketCountStatus = QStringLiteral("Количество билетов ");
inline const QString questionCountStatus = QStringLiteral("Количество вопросов ");
inline const QString workTime = QStringLiteral("Время работы: ");
// " N " between the caption and the ticket number.
inline const QString ticketNumberSign = QStringLiteral(" N ");
inline const QString ticketsFolder = QStringLiteral("Tickets/");
inline const QString ticketsExtension = QStringLiteral(".vop");

// Only a damaged project file holds such counts; the run refuses them.
inline const QString badTicketCount =
    QStringLiteral("В проекте указано недопустимое количество билетов (%1). "
                   "Задайте его в настройках проекта и запустите компилятор снова.");
inline const QString badQuestionCount =
    QStringLiteral("В проекте указано недопустимое количество вопросов в билете (%1). "
                   "Задайте его в настройках проекта и запустите компилятор снова.");

// A project's template outside the base folder and the project's folder:
// %1 the file. The run refuses it, the window asks.
inline const QString templateOutsideRefused =
    QStringLiteral("Шаблон «%1» лежит вне папки программы и папки проекта, и без согласия он не "
                   "используется: текст этого файла попал бы в билеты. Если файлу можно доверять, "
                   "запустите компилятор с ключом --template-anywhere.");
inline const QString templateOutsideQuestion = QStringLiteral(
    "Шаблон проекта «%1» лежит вне папки программы и папки проекта. Проект из общей папки "
    "может назвать так чужой или личный файл, и его текст попадёт в билеты.\n\n"
    "Использовать этот файл как шаблон?");

// varnoqc compile / questions / count.
inline const QString seedUsed = QStringLiteral("Начальное число: %1 (повторить: --seed %1)");
inline const QString ticketsWritten = QStringLiteral("Билеты записаны в файл %1");
inline const QString keyWritten = QStringLiteral("Ключ записан в файл %1");
inline const QString answersWritten = QStringLiteral("Билеты с ответами записаны в файл %1");
// %1 the ticket, %2 the seed of its new draw.
inline const QString ticketRedrawn = QStringLiteral("Билет %1 заменён (начальное число %2)");
inline const QString keyHeader = QStringLiteral("Билет;Вопрос;Файл;Строка;Текст");
// In the key's text: a picture, and a formula too large to be read.
inline const QString keyPicture = QStringLiteral("[рисунок]");
inline const QString keyFormula = QStringLiteral("[формула]");
inline const QString badAlgorithm = QStringLiteral("--algorithm: ожидается 1 или 2, а не «%1»");
inline const QString badAnswers = QStringLiteral("--answers: ожидается cut или keep, а не «%1»");
inline const QString badNumber = QStringLiteral("%1: ожидается число, а не «%2»");

// The tickets document's comment: how the set was made.
inline const QString recordLead = QStringLiteral("Билеты составлены программой Varnoq. ");
inline const QString recordSeed = QStringLiteral("Начальное число: ");
inline const QString recordSeparator = QStringLiteral("; ");
inline const QString recordAlgorithm = QStringLiteral("алгоритм: ");
inline const QString recordAnswers = QStringLiteral("ответы: ");
inline const QString recordAnswersCut = QStringLiteral("отсечены");
inline const QString recordAnswersKept = QStringLiteral("не отсечены");
inline const QString recordSelectedRow = QStringLiteral("файл вопросов: строка списка ");
inline const QString recordMade = QStringLiteral("составлены: ");
inline const QString recordRedraws = QStringLiteral("заменены билеты: ");
inline const QString recordRedrawItem = QStringLiteral("%1 (начальное число %2)");
inline const QString recordRedrawPattern =
    QStringLiteral("(\\d{1,6}) \\(начальное число (\\d{1,10})\\)");
inline const QString recordProject = QStringLiteral("проект: ");

// Laying tickets out again from the draws of a set.
inline const QString drawsOutOfDate =
    QStringLiteral("Файлы вопросов изменились после того, как были составлены билеты: "
                   "вопроса, который был выбран, в файле больше нет. Составьте билеты заново.");
inline const QString noRecord = QStringLiteral(
    "В документе нет записи о том, как составлены билеты. Ключ, билеты с ответами и замену "
    "билета можно получить только для билетов, составленных компилятором.");
// %1 the seed.
inline const QString recordMismatch = QStringLiteral(
    "Билеты в документе не совпадают с теми, что дают проект и файлы вопросов при начальном "
    "числе %1: после составления изменились проект, файлы вопросов или сами билеты. "
    "Откройте проект, по которому составлены билеты, или составьте билеты заново.");
// %1 the project the record names.
inline const QString recordOtherProject = QStringLiteral(
    "Билеты составлены по проекту «%1», а открыт другой проект. Откройте проект, по которому "
    "составлены билеты, или составьте билеты заново.");
// %1 the number of tickets.
inline const QString badTicketNumber =
    QStringLiteral("Номер билета должен быть целым числом от 1 до %1.");
// %1 the ticket, %2 the place in it, %3 the question file.
inline const QString redrawShortage = QStringLiteral(
    "Билет %1 не заменён: для вопроса %2 не осталось вопросов, которых нет в других билетах "
    "и которые не были заменены раньше (файл «%3»). Добавьте вопросы в файл или составьте "
    "билеты заново.");
// A tickets document about to be overwritten names another project.
// %1 the tickets file, %2 the project it names.
inline const QString otherProjectTickets =
    QStringLiteral("В файле «%1» билеты другого проекта («%2»). Перезаписать его?");
inline const QString otherProjectRefused = QStringLiteral(
    "В файле «%1» билеты другого проекта («%2»): файл не перезаписан. Укажите другой файл "
    "(--out) или добавьте --force, чтобы перезаписать его.");
} // namespace CompilerTexts
