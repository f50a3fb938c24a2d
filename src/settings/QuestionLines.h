#pragma once

#include <QString>

namespace QuestionLines {

// The number of lines (questions) of a question file read the way the
// compiler reads it: one paragraph a line, a final empty paragraph not
// counted. Throws FileError when the file cannot be opened or read.
int count(const QString& path);

} // namespace QuestionLines
