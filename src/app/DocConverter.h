#pragma once

#include <QString>

class QWidget;

// An old Word file (.doc) made into a .docx by LibreOffice, which reads the
// format; we do not. Run as `soffice --headless --convert-to docx` with a
// profile of its own (a LibreOffice the user has open would otherwise take
// the request and ignore --headless), into a folder of its own, and only the
// finished file is copied to the target, which must not exist.
namespace DocConverter {

// LibreOffice's program, empty when it is not installed.
QString program();

// Converts from into to, showing progress (with "Отмена") over parent while
// LibreOffice works. Throws VarnoqError saying why it failed, AbortError when
// the user stopped it; nothing is written then.
void convert(const QString& from, const QString& to, QWidget* parent);

} // namespace DocConverter
