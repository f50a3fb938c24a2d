/*
 * Keeps the Russian wording of previewing and printing in one place, as inline constants, so that
 * sources including the header share one object for each text. Texts with %1 to %3 are templates
 * filled through arg(), and a new wording must keep those markers. Others are pieces to be joined,
 * so their spaces and lower-case beginnings matter. nothingToPrintMessage() picks among the
 * reasons for an empty range, and PrinterOutput::print() throws the result.
 */
#pragma once

#include <QString>

// Texts of the preview, the print settings dialog and printing, spelt
// exactly as the user sees them.
namespace PrintTexts {
// Preview window.
inline const QString previewCaption = QStringLiteral("Предпросмотр");
// Ends in a space so that a number can follow it directly.
inline const QString pageNumber = QStringLiteral("Страница номер ");
inline const QString pagesNumbers = QStringLiteral("Страницы номер ");
inline const QString pagesAnd = QStringLiteral(" и  ");
inline const QString pageTotal = QStringLiteral("Всего страниц ");
inline const QString hintPrint = QStringLiteral("Печатать все страницы");
inline const QString hintScale = QStringLiteral("Одна страница");
inline const QString hintScaleD = QStringLiteral("Две страницы");
inline const QString hintPlus = QStringLiteral("Увеличить масштаб");
inline const QString hintMinus = QStringLiteral("Уменьшить масштаб");
inline const QString hintOptimum = QStringLiteral("Оптимальный масштаб");
inline const QString hintNext = QStringLiteral("Следующая страница");
inline const QString hintBack = QStringLiteral("Предыдущая страница");
// Go by the text, not the name: this one announces the last page and hintPrev the first, while
// hintNext and hintBack move by one page.
inline const QString hintForward = QStringLiteral("Последняя страница");
inline const QString hintPrev = QStringLiteral("Первая страница");
inline const QString hintOffset = QStringLiteral("Настройка печати и печать");
inline const QString hintPdf = QStringLiteral("Сохранить в PDF");
inline const QString closeButton = QStringLiteral("Закрыть");
// %1 the name of the file written.
inline const QString pdfSaved = QStringLiteral("PDF сохранён в файл «%1»");
inline const QString pdfFilter = QStringLiteral("Документ PDF (*.pdf)");
// The two literals join into one string; the space ending the first keeps the sentences apart.
inline const QString noPrinterUsePdf = QStringLiteral(
    "Принтер не найден: служба печати не запущена или в системе нет ни одного принтера. "
    "Сохранить листы в файл PDF?");

// Print settings dialog.
inline const QString setupCaption = QStringLiteral("НАСТРОЙКА ПЕЧАТИ");
inline const QString marginsGroup = QStringLiteral("ПОЛЯ в мм");
inline const QString marginTop = QStringLiteral("Сверху");
inline const QString marginLeft = QStringLiteral("Слева");
inline const QString marginRight = QStringLiteral("Справа");
inline const QString marginBottom = QStringLiteral("Снизу");
inline const QString orientGroup = QStringLiteral("ОРИЕНТАЦИЯ");
inline const QString portrait = QStringLiteral("Книжная");
inline const QString landscape = QStringLiteral("Альбомная");
inline const QString rangeGroup = QStringLiteral("ПЕЧАТАТЬ");
inline const QString rangeAll = QStringLiteral("Все страницы");
// The run of spaces leaves a gap in the line for the first sheet number, so its length is part of
// the layout.
inline const QString rangePages = QStringLiteral("Страницы   с                      по");
inline const QString rangeSelection = QStringLiteral("Выделенный текст");
inline const QString numbering = QStringLiteral("Нумерация листов");
inline const QString copies = QStringLiteral("Число  копий");
// What a screen reader calls the two sheet numbers in the range item's line.
inline const QString fromPageName = QStringLiteral("Печатать с листа");
inline const QString toPageName = QStringLiteral("Печатать по лист");
// The toolbar's button for what does not fit, and the scroll box with the sheets.
inline const QString toolBarMore = QStringLiteral("Другие кнопки панели");
inline const QString sheetsName = QStringLiteral("Листы");
inline const QString columnsGroup = QStringLiteral("СТРАНИЦ на листе");
// Entry i names i + 1 logical pages a sheet: columnNames[2] goes with Columns = 3. The five
// entries match the range 1 to 5 that SheetLayout clamps to.
inline const QString columnNames[5] = {QStringLiteral("Одна"), QStringLiteral("Две"),
                                       QStringLiteral("Три"), QStringLiteral("Четыре"),
                                       QStringLiteral("Пять")};
inline const QString cutLines = QStringLiteral("Линии разреза");
inline const QString printerProperties = QStringLiteral("Свойства принтера");
inline const QString printButton = QStringLiteral("Печать");
inline const QString previewButton = QStringLiteral("Просмотр");
inline const QString cancelButton = QStringLiteral("Отмена");

// Printing.
inline const QString noSuchPrinter = QStringLiteral("Принтер «%1» не найден");
// %1 is the printer's name, filled in when the painter cannot begin.
inline const QString cannotPrint = QStringLiteral("Не удаётся начать печать на принтере «%1»");
// The reason left when neither margins nor document length explains the empty range: sheets 3 to 2
// of a five-sheet document end up here.
inline const QString nothingToPrint =
    QStringLiteral("Печатать нечего: в выбранном диапазоне нет ни одного листа");
// %1 the sheets of the document, %2 and %3 the range asked for.
inline const QString sheetsOutOfRange =
    QStringLiteral("Печатать нечего: в документе листов: %1, а выбраны листы с %2 по %3");
// Begins in lower case because it follows nothingToPrintPrefix; used only while PageCount is 0 and
// some logical page has no room.
inline const QString marginsTooLarge =
    QStringLiteral("поля слишком велики для листа: тексту не остаётся места");
// The closing colon and space join it to the reason.
inline const QString nothingToPrintPrefix = QStringLiteral("Печатать нечего: ");
inline const QString statusSeparator = QStringLiteral(" — ");
} // namespace PrintTexts
