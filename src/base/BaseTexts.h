#pragma once

#include <QString>

// Texts every layer shares: the program's title, file errors, the options
// file and the option commands, spelt exactly as the user sees them.
namespace BaseTexts {
inline const QString appTitle = QStringLiteral("Varnoq");
inline const QString appVersionTitle = QStringLiteral("Varnoq 1.6");
inline const QString pageMarkText =
    QStringLiteral("Документ составлен и отпечатан с помощью программы Varnoq");
inline const QString optionsFileName = QStringLiteral("Varnoq.dat");
inline const QString cannotOpenFile = QStringLiteral("Не удаётся открыть файл «%1»");
inline const QString cannotReadFile = QStringLiteral("Не удаётся прочитать файл «%1»");
inline const QString cannotWriteFile = QStringLiteral("Не удаётся записать файл «%1»");
// A save that failed: the path, the reason, and whether an earlier copy of
// the file is there, untouched.
inline const QString fileNotSaved = QStringLiteral("Файл «%1» не сохранён: %2.");
inline const QString oldContentKept = QStringLiteral(" Прежнее содержимое файла не изменилось.");
inline const QString writeRefused = QStringLiteral("запись не удалась");
// The system's reasons for a failed save, for the errors a save meets in practice.
inline const QString noSpace = QStringLiteral("на диске нет места");
inline const QString quotaExceeded = QStringLiteral("превышена дисковая квота");
inline const QString fileTooLarge = QStringLiteral("превышен допустимый размер файла");
inline const QString noAccess = QStringLiteral("нет прав на запись");
inline const QString readOnlyFileSystem = QStringLiteral("диск доступен только для чтения");
inline const QString noSuchFolder = QStringLiteral("папки нет");
inline const QString notAFolder = QStringLiteral("часть пути не является папкой");
inline const QString isAFolder = QStringLiteral("под этим именем есть папка");
inline const QString nameTooLong = QStringLiteral("слишком длинное имя");
inline const QString ioFailure = QStringLiteral("ошибка ввода-вывода");
inline const QString fileBusy = QStringLiteral("файл занят другой программой");
inline const QString tooManyLinks = QStringLiteral("слишком много символических ссылок");
inline const QString badName = QStringLiteral("недопустимое имя файла");
// A folder on the way to the file is another user's link in a folder others
// can write: nothing is written through it.
inline const QString foreignLink =
    QStringLiteral("путь ведёт через символическую ссылку другого пользователя");
// The reasons a file cannot be read, and the one kind of file we refuse.
inline const QString noSuchFile = QStringLiteral("файла нет");
inline const QString noReadAccess = QStringLiteral("нет прав на чтение");
inline const QString notRegularFile =
    QStringLiteral("это не обычный файл, а канал, устройство или сокет");
inline const QString notRegularTarget =
    QStringLiteral("под этим именем не обычный файл, а канал, устройство или сокет");
// %1 the limit in megabytes.
inline const QString fileOverLimit = QStringLiteral("файл больше %1 МБ");
inline const QString fileShorterThanRecord = QStringLiteral("файл короче одной записи");
inline const QString notCp1251 =
    QStringLiteral("«%1» нельзя сохранить: в кодировке Windows-1251 нет знаков «%2». "
                   "Выберите имя или папку, записанные русскими или латинскими буквами.");
// A file that someone else wrote between our reading it and our save.
inline const QString changedOnDisk =
    QStringLiteral("Файл «%1» изменён другой программой после того, как был открыт. "
                   "Перезаписать его?\n\n"
                   "Да — записать поверх: изменения, сделанные в другой программе, пропадут.\n"
                   "Нет — сохранить под новым именем, файл с чужими изменениями останется.\n"
                   "Отмена — не сохранять.");
// A file that someone else holds open: path, who, since when.
inline const QString fileHeld =
    QStringLiteral("Файл «%1» открыт пользователем %2 (с %3).\n\n"
                   "Открыть его только для чтения?\n"
                   "Да — только для чтения, Нет — открыть для правки, Отмена — не открывать.");
// Who holds a file: the name, then login and computer when they say more.
inline const QString holderOnHost = QStringLiteral("%1 на компьютере %2");
inline const QString holderUnknown = QStringLiteral("неизвестный пользователь");
inline const QString sinceUnknown = QStringLiteral("неизвестного времени");
// The four commands of the "Опции" menu.
inline const QString startLoadCaption = QStringLiteral("Загружать последний проект");
inline const QString shortPathCaption = QStringLiteral("Короткое имя файла в заголовке");
inline const QString hideAnswerCaption = QStringLiteral("Отсекать ответы в тестовых файлах");
inline const QString algorithmCaptionPrefix = QStringLiteral("Алгоритм ");
} // namespace BaseTexts
