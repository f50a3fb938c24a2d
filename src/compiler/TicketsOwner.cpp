/*
 * Reads the draw record from a tickets document's comment and passes on its project only when that
 * is a named project other than the caller's. Every other outcome ends in nullopt.
 */
#include "compiler/TicketsOwner.h"
#include "base/ReadFile.h"

#include "compiler/DrawRecord.h"
#include "project/ProjectTexts.h"
#include "richtext/DocumentInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool sameProject(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    // Resolving catches one file reached by two paths, such as through a symbolic link. A missing
    // file resolves to an empty string, which must not count as a match.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

std::optional<QString> TicketsOwner::otherProject(const QString& ticketsPath,
                                                  const QString& projectPath)
{
    // The information group sits in the header, before any body text.
    const std::optional<QByteArray> bytes = ReadFile::start(ticketsPath, ReadFile::documentLimit);
    if (!bytes)
        return std::nullopt;
    const std::optional<DrawRecord> record =
        DrawRecord::fromText(DocumentInfo::readComment(*bytes));
    if (!record || record->project.isEmpty() || record->project == ProjectTexts::untitledProject ||
        sameProject(record->project, projectPath))
        return std::nullopt;
    return record->project;
}
