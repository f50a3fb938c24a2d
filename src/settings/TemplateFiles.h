#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

// Template files (".hbl" in the base folder's "Shablons") and the live
// formatting of the template preview.
namespace TemplateFiles {

// One name per file of `folder` ending in "." + extension (letter case as
// written, so every listed name opens again), the file name less its last
// four characters, in the order the file system hands them out.
QStringList listTemplateNames(const QString& folder, const QString& extension);

// folder (ending in a separator) + name + ".hbl".
QString templatePath(const QString& folder, const QString& name);

// Index of the last line (paragraph) of the document containing text,
// case-sensitive; -1 when none does.
int findNumString(const QString& text, const QTextDocument& doc);

// The marker strings the live formatting looks for: the title line (caption
// followed by " N") and the first sample question line.
inline const QString titleMarker = QStringLiteral(" N");
inline const QString sampleMarker = QStringLiteral("1----");

// The dialog's six paragraph values (points) and three alignment codes
// (0 left, 1 centre, 2 right, anything else leaves the alignment).
struct Layout
{
    int fIndent = 5;
    int rIndent = 5;
    int lIndent = 15;
    int sBefore = 1;
    int sAfter = 1;
    int lSpacing = 2;
    int headAlign = 0;
    int captAlign = 1;
    int signAlign = 1;
};

// Shows the layout on a template: the header aligned by headAlign, the title
// and subtitle lines by captAlign, the paragraph values on the sample lines,
// the signature by signAlign. The ranges are reckoned from the two markers
// with fixed offsets that existing templates are drawn to (see the .cpp);
// without a marker the rule still runs with its index taken as -1.
void viewFormat(QTextDocument& doc, const Layout& layout);

} // namespace TemplateFiles
