#pragma once

#include <QString>

// Texts about .docx and .odt packages, spelt exactly as the user sees them.
namespace PackageTexts {
// %1 the file, %2 what is wrong with it (one of the texts below).
inline const QString cannotReadPackage = QStringLiteral("Файл «%1» не удалось прочитать: %2.");

inline const QString notZip =
    QStringLiteral("это не документ .docx или .odt (такие документы — архивы ZIP)");
inline const QString tooManyEntries = QStringLiteral("в архиве больше %1 частей");
// %1 the part's name.
inline const QString badEntryName = QStringLiteral("в архиве есть часть с недопустимым именем «%1»");
// %1 the part, %2 the limit in megabytes.
inline const QString entryTooLarge =
    QStringLiteral("часть «%1» при распаковке занимает больше %2 МБ");
inline const QString packageTooLarge =
    QStringLiteral("части архива при распаковке занимают больше %1 МБ");
// %1 and %2 the two names.
inline const QString sameEntryName = QStringLiteral(
    "в архиве две части с одним именем: «%1» и «%2» (регистр букв в именах частей не различается)");
inline const QString entryDamaged = QStringLiteral("часть «%1» в архиве повреждена");
inline const QString missingPart = QStringLiteral("в архиве нет части «%1»");
// %1 the part holding the link, %2 the link's id, %3 where it points.
inline const QString brokenRelationship =
    QStringLiteral("ссылка %2 в части «%1» указывает на отсутствующую часть «%3»");
inline const QString missingRelationship =
    QStringLiteral("в части «%1» есть ссылка %2, которой нет в списке связей");
// %1 the content type found.
inline const QString wrongContentType =
    QStringLiteral("тип содержимого «%1» — не текстовый документ");
inline const QString noMainDocument = QStringLiteral("в архиве не указан основной документ");
// %1 the part, %2 the line, %3 the parser's reason.
inline const QString xmlBroken = QStringLiteral("часть «%1» повреждена (строка %2: %3)");
// %1 the part, %2 the limit.
inline const QString xmlTooDeep =
    QStringLiteral("в части «%1» элементы вложены глубже %2 уровней");
inline const QString xmlTooManyNodes = QStringLiteral("в части «%1» больше %2 элементов");
// The reasons a part's XML is broken (%3 of xmlBroken); %1 a name.
inline const QString xmlUnexpectedEnd = QStringLiteral("часть обрывается, не закрыв элемент «%1»");
inline const QString xmlNoRoot = QStringLiteral("нет ни одного элемента");
inline const QString xmlTextOutside = QStringLiteral("текст вне корневого элемента");
inline const QString xmlSecondRoot = QStringLiteral("второй корневой элемент «%1»");
inline const QString xmlBadName = QStringLiteral("недопустимое имя элемента или атрибута");
inline const QString xmlBadTag = QStringLiteral("неверно записанный тег «%1»");
inline const QString xmlWrongEnd =
    QStringLiteral("закрывающий тег «%1» не соответствует открытому элементу");
inline const QString xmlBadReference = QStringLiteral("неверная ссылка на символ или сущность");
inline const QString xmlBadCharacter = QStringLiteral("недопустимый символ");
inline const QString xmlUnboundPrefix = QStringLiteral("префикс «%1» не объявлен");
inline const QString xmlDuplicateAttribute = QStringLiteral("атрибут «%1» указан дважды");
inline const QString xmlUnclosed =
    QStringLiteral("незакрытый комментарий, раздел CDATA или инструкция");
inline const QString xmlHasDtd =
    QStringLiteral("часть «%1» содержит объявление типа документа (DTD), которого в таких файлах не бывает");
} // namespace PackageTexts
