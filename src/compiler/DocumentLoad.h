#pragma once

#include <QString>

class QTextDocument;

namespace CompilerFiles {
// Loads a question file or template into a holder: RTF when the file is RTF,
// else plain text. Throws FileError.
void load(QTextDocument& doc, const QString& path);
} // namespace CompilerFiles
