/*
 * Loads the file into a temporary document and counts its lines, keeping nothing between calls.
 */
#include "settings/QuestionLines.h"

#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"

#include <QTextDocument>

namespace QuestionLines {

int count(const QString& path)
{
    QTextDocument doc;
    DocumentFile::load(doc, path);
    return Holder::lineCount(doc);
}

} // namespace QuestionLines
