#pragma once

#include <QString>
#include <optional>

// Whose tickets a tickets document holds: the record a compile run leaves in
// the document names its project. Two projects with the same caption write
// the same tickets file; before one overwrites the other's, the user is asked.
namespace TicketsOwner {

// The project named by the tickets document at path when that is a project
// other than projectPath; nullopt when there is no such file, it cannot be
// read, it holds no record, or the record names no project ("Untitled") or
// this one.
std::optional<QString> otherProject(const QString& ticketsPath, const QString& projectPath);

} // namespace TicketsOwner
