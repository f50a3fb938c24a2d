#pragma once

#include "project/ProjectRec.h"

#include <QList>
#include <QPair>
#include <QString>

// The summary of the open project that the parameters panel shows: a title
// row and twelve key/value rows, always in the same order.
namespace ParametersTable {

using Row = QPair<QString, QString>;

// Column titles: "ПРОЕКТ" and the project's name (the file name less its
// extension; "Untitled" whole).
Row titles(const QString& projectPath);
QList<Row> rows(const ProjectRec& project);

// The name under which the settings dialog's colour picker lists the colour
// (0x00BBGGRR).
QString colorName(qint32 color);

} // namespace ParametersTable
