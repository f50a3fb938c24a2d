/*
 * Holds the Russian wording for composing tickets from a chosen seed, replacing one ticket, and
 * saving the key and the tickets with answers. Captions and hints come first, then the dialog
 * texts with their file filters and endings, then the messages that report a result. The %1 and %2
 * marks are filled through QString::arg, as MainWindow does with seedStatus, so a changed wording
 * has to keep them.
 */
#pragma once

#include <QString>
#include <QStringList>

// Texts of the examiner's kit commands, spelt exactly as the user sees them.
namespace ExamKitTexts {
inline const QString runWithSeed = QStringLiteral("Составить по начальному числу…");
// MainWindow::refreshCommands shows this hint while a run is possible and replaces it with what is
// missing otherwise.
inline const QString runWithSeedHint =
    QStringLiteral("Составить билеты заново по начальному числу прежнего составления");
inline const QString replaceTicket = QStringLiteral("Заменить билет…");
inline const QString replaceTicketHint =
    QStringLiteral("Составить один билет заново из вопросов, которых нет в других билетах");
inline const QString saveKey = QStringLiteral("Сохранить ключ…");
inline const QString saveKeyHint =
    QStringLiteral("Сохранить таблицу: какой вопрос в каком билете (CSV)");
inline const QString saveAnswers = QStringLiteral("Сохранить билеты с ответами…");
inline const QString saveAnswersHint =
    QStringLiteral("Сохранить те же билеты, не отсекая вариантов ответа");

// Also the accessible name of the seed field in the status bar, so the wording has to make sense
// there too.
inline const QString seedTitle = QStringLiteral("Составить по начальному числу");
// The upper bound is 2^32 - 1, the largest quint32, which is the type MainWindow::compileWith
// takes.
inline const QString seedLabel =
    QStringLiteral("Начальное число (целое число от 0 до 4294967295):");
// The bounds repeat those of seedLabel; the two texts must change together.
inline const QString badSeed = QStringLiteral(
    "«%1» — не начальное число. Введите целое число от 0 до 4294967295 без пробелов и знаков.");
inline const QString ticketTitle = QStringLiteral("Заменить билет");
inline const QString readOnlyTickets = QStringLiteral(
    "Файл с билетами открыт только для чтения: билет в нём заменить нельзя. Сохраните билеты "
    "под другим именем («Сохранить файл как..») и замените билет в копии.");
// %1 the number of tickets.
inline const QString ticketLabel = QStringLiteral("Номер билета (от 1 до %1):");
inline const QString keyTitle = QStringLiteral("Сохранить ключ");
// FileDialog::shownFilters leaves the first entry alone, since its text already ends in "(.csv)",
// and turns the second into "Все файлы (*.*) (*.*)".
inline const QStringList keyFilters = {QStringLiteral("Таблицы CSV (.csv) (*.csv)"),
                                       QStringLiteral("Все файлы (*.*)")};
inline const QString keyExtension = QStringLiteral(".csv");
// What the key and the answers copy are named after the tickets file.
inline const QString keyEnding = QStringLiteral(" — ключ.csv");
inline const QString answersEnding = QStringLiteral(" — с ответами.rtf");
inline const QString answersTitle = QStringLiteral("Сохранить билеты с ответами");
inline const QStringList answersFilters = {QStringLiteral("Файлы WORD (.rtf) (*.rtf)"),
                                           QStringLiteral("Файлы вопросов (.vop) (*.vop)"),
                                           QStringLiteral("Все файлы (*.*)")};
inline const QString answersExtension = QStringLiteral(".rtf");
// Shown by the status bar.
inline const QString seedStatus = QStringLiteral("Начальное число %1");
// %1 the name of the file written.
inline const QString keySaved = QStringLiteral("Ключ сохранён в файл «%1»");
inline const QString answersSaved = QStringLiteral("Билеты с ответами сохранены в файл «%1»");
// QString::arg fills the lowest mark first, so the ticket number goes in before the seed.
inline const QString redrawStatus = QStringLiteral("Билет %1 заменён, начальное число %2");
// After a ticket is drawn again, about the key and answers copy saved before
// it: %1 their file names.
inline const QString staleQuestion = QStringLiteral(
    "Ключ и билеты с ответами, сохранённые раньше (%1), больше не совпадают с билетами. "
    "Записать их заново?");
// This text and staleLeft open with a semicolon because they continue a message rather than stand
// alone.
inline const QString staleRewritten = QStringLiteral("; ключ и ответы записаны заново");
inline const QString staleLeft = QStringLiteral("; сохранённые раньше ключ и ответы устарели");
} // namespace ExamKitTexts
