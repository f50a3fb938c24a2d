#include "settings/QuestionLines.h"

#include "compiler/DocumentLoad.h"
#include "richtext/Holder.h"

#include <QTextDocument>

namespace QuestionLines {

int count(const QString& path)
{
    QTextDocument doc;
    CompilerFiles::load(doc, path);
    return Holder::lineCount(doc);
}

} // namespace QuestionLines
