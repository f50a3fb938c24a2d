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

// varnoqc compile / questions / count.
inline const QString seedUsed = QStringLiteral("Начальное число: %1 (повторить: --seed %1)");
inline const QString ticketsWritten = QStringLiteral("Билеты записаны в файл %1");
inline const QString keyWritten = QStringLiteral("Ключ записан в файл %1");
inline const QString keyHeader = QStringLiteral("Билет,Вопрос,Файл,Строка,Текст");
inline const QString badAlgorithm = QStringLiteral("--algorithm: ожидается 1 или 2, а не «%1»");
inline const QString badAnswers = QStringLiteral("--answers: ожидается cut или keep, а не «%1»");
inline const QString badNumber = QStringLiteral("%1: ожидается число, а не «%2»");
} // namespace CompilerTexts
