/*
 * Holds the Russian texts the command line tool shows: the usage, the refusals and the reports of
 * finished work. The commands fill the numbered markers with QString::arg, which replaces the
 * lowest number left first, so the order of the arguments follows the numbers and not the places
 * in the sentence. Being inline, each text is one object shared by the sources that include it.
 */
#pragma once

#include <QString>

namespace CliTexts {
// The commands spell their option names in their own code, so an option added or renamed there has
// to be changed here by hand too.
inline const QString usage = QStringLiteral(
    "Использование:\n"
    "  varnoqc compile PROJECT.zpj [--out FILE] [--seed N] [--selected ROW] [--algorithm 1|2]\n"
    "                  [--answers cut|keep] [--base DIR] [--key FILE.csv] [--pdf FILE.pdf]\n"
    "                  [--answers-out FILE.rtf] [--force] [--template-anywhere]\n"
    "  varnoqc redraw TICKETS.rtf PROJECT.zpj --ticket N [--seed S] [--key FILE.csv]\n"
    "                 [--answers-out FILE.rtf] [--base DIR] [--template-anywhere]\n"
    "  varnoqc count FILE...\n"
    "  varnoqc questions FILE [--answers cut|keep]\n"
    "  varnoqc convert IN OUT\n"
    "  varnoqc project show FILE.zpj\n"
    "  varnoqc project new FILE.zpj [--base DIR] [--set FIELD=VALUE]... [--add QUESTIONFILE]...\n"
    "  varnoqc options show FILE.dat\n"
    "  varnoqc options new FILE.dat [--set FIELD=VALUE]...\n"
    "  varnoqc base\n"
    "  varnoqc text FILE\n"
    "  varnoqc pictures FILE\n"
    "  varnoqc print FILE (--pdf OUT.pdf | --printer NAME [--copies N]) [--columns N]\n"
    "                [--landscape|--portrait] [--margins L,T,R,B] [--numbers|--no-numbers]\n"
    "                [--from A] [--to B] [--cut-lines] [--base DIR]\n"
    "  varnoqc pages FILE [те же ключи раскладки]\n"
    "  varnoqc formula 'ФОРМУЛА' --out FILE.rtf [--png FILE.png] [--size ПУНКТЫ]\n"
    "  varnoqc formulas FILE\n"
    "  varnoqc spell FILE... [--dict ru_RU,en_US] [--personal СЛОВАРЬ.txt]\n"
    "  varnoqc --help | varnoqc КОМАНДА --help   эта справка\n");
inline const QString unknownCommand = QStringLiteral("Неизвестная команда «%1»");
// %1 is the leftover argument as typed, dashes and any "=value" included.
inline const QString unknownOption = QStringLiteral("Неизвестный ключ «%1»");
// %1 carries its dashes; both take and takeFlag use this text.
inline const QString optionTwice = QStringLiteral("Ключ «%1» указан дважды");
inline const QString missingValue = QStringLiteral("После «%1» нужно значение");
// %1 is the command's name. The formula command also gives this text when --out is absent.
inline const QString wrongArgumentCount = QStringLiteral("Неверное число аргументов команды «%1»");
inline const QString unknownField = QStringLiteral("В проекте нет поля «%1»");
// The field is still the first argument and the value the second, although the value stands first
// in the sentence.
inline const QString badFieldValue = QStringLiteral("Недопустимое значение «%2» поля %1");
inline const QString badSetArgument = QStringLiteral("Ожидается --set ПОЛЕ=ЗНАЧЕНИЕ, а не «%1»");
inline const QString noSuchFile = QStringLiteral("Файл «%1» не найден");
// For a path that exists but cannot be read as a file; the count command tells this apart from
// noSuchFile.
inline const QString notRegularFile =
    QStringLiteral("«%1» — не обычный файл, а канал, устройство или папка: он не читается");
inline const QString unknownOptionField = QStringLiteral("В настройках программы нет поля «%1»");
inline const QString notOptionsFile =
    QStringLiteral("Файл «%1» не является файлом настроек программы");
// %1 pictures and objects in all, %2 of them shown.
inline const QString picturesSummary = QStringLiteral("Рисунков и объектов: %1, показано: %2");
// %1 is the option with its dashes, %2 what was typed after it.
inline const QString badOptionNumber = QStringLiteral("После %1 нужно целое число, а не «%2»");
inline const QString badColumns =
    QStringLiteral("Страниц на листе (--columns) может быть от 1 до 5, а не «%1»");
inline const QString badMargins = QStringLiteral(
    "Поля (--margins) задаются четырьмя целыми числами миллиметров от 0 до 1000 через "
    "запятую: слева, сверху, справа, снизу; «%1» не подходит");
inline const QString badCopies = QStringLiteral("Число копий (--copies) должно быть не меньше 1, а не «%1»");
inline const QString bothNumberings =
    QStringLiteral("Укажите одно: --numbers или --no-numbers");
inline const QString bothOrientations =
    QStringLiteral("Укажите одну ориентацию: --landscape или --portrait");
inline const QString printTarget =
    QStringLiteral("Укажите, куда печатать: --pdf ФАЙЛ или --printer ИМЯ (одно из двух)");
// %1 the file.
inline const QString notRtf = QStringLiteral(
    "Файл «%1» назван как документ RTF, но не является им: в начале нет «{\\rtf»");
inline const QString binaryFile = QStringLiteral(
    "Файл «%1» не является ни документом RTF, ни текстом: в нём двоичные данные");
// %1 the PDF's path, %2 the number writePrintPdf returned.
inline const QString pdfWritten = QStringLiteral("Записан файл PDF «%1», листов: %2");
inline const QString printed = QStringLiteral("Отправлено на принтер «%1»: листов %2, копий %3");
// The limits are part of the text: formulaSize tests the same 4 and 144, both allowed, so the two
// have to change together.
inline const QString badFormulaSize =
    QStringLiteral("Размер формулы должен быть числом пунктов от 4 до 144, а не «%1»");
// %1 the file, %2 the formula's number in it.
inline const QString formulaKeptWhole =
    QStringLiteral("%1: формула %2 слишком сложная для разбора; она сохраняется без изменений");
// Shown when the picture cannot be encoded as PNG; a failure to write the encoded bytes is
// reported by saveBytes.
inline const QString pngNotWritten = QStringLiteral("Рисунок формулы не записан в «%1»");
} // namespace CliTexts
