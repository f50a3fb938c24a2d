/*
 * Turns the placements of a run into the bytes of a semicolon-separated table and stores them.
 * save() hands write() to the save routine as its writer, and write() sends what encode() builds,
 * so a file and an open device get the same bytes.
 */
#include "compiler/AnswerKey.h"

#include "base/SaveFile.h"
#include "compiler/CompilerTexts.h"

#include <QDir>
#include <QIODevice>

namespace {

// What a spreadsheet in a Russian locale takes for the column separator (a
// comma there is the decimal separator).
constexpr QLatin1Char separator(';');

QString csvField(const QString& text)
{
    // A field goes out unquoted unless it holds a separator, a quote or a line break, or has
    // blanks at either end. Quotes inside are doubled: a;"b" becomes "a;""b""".
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        text.trimmed() == text)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

namespace AnswerKey {

QByteArray encode(const QList<Placement>& placements)
{
    QString csv = CompilerTexts::keyHeader + QStringLiteral("\r\n");
    for (const Placement& p : placements) {
        // Question indexes count from 0 and the key counts lines from 1, so index 0 is written as
        // 1.
        const QStringList fields{QString::number(p.ticket), QString::number(p.position),
                                 csvField(QDir::toNativeSeparators(p.file)),
                                 QString::number(p.line + 1),
                                 csvField(p.keyText.isEmpty() ? p.text : p.keyText)};
        csv += fields.join(separator) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + csv.toUtf8();
}

void write(QIODevice& out, const QList<Placement>& placements)
{
    writeToDevice(out, encode(placements));
}

void save(const QString& path, const QList<Placement>& placements)
{
    saveFile(path, [&placements](QIODevice& out) { write(out, placements); });
}

} // namespace AnswerKey
