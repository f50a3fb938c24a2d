#pragma once

#include <QString>

// Texts of the project subsystem, spelt exactly as the user sees them.
namespace ProjectTexts {
inline const QString untitledProject = QStringLiteral("Untitled");
inline const QString earlierVersion =
    QStringLiteral("Файл создан в более ранней версии программы. Заново соберите проект!");
inline const QString noFilesInProject = QStringLiteral("В проекте нет файлов");
inline const QString fifteenFilesLimit = QStringLiteral("В проект можно включить не более 15 файлов");
} // namespace ProjectTexts
