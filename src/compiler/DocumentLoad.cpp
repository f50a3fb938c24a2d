/*
 * Fills the holder from bytes read whole beforehand, so a file that cannot be opened or read
 * throws while the holder is still untouched.
 */
#include "compiler/DocumentLoad.h"

#include "app/Errors.h"
#include "richtext/Cp1251.h"
#include "richtext/RtfReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextDocument>

namespace CompilerFiles {

void load(QTextDocument& doc, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError::cannotRead(path, file.errorString());
    // A .txt name stays plain text even when its content looks like RTF.
    if (!path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) &&
        RtfReader::looksLikeRtf(bytes)) {
        RtfReader::read(bytes, doc);
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Bytes invalid as UTF-8 are decoded afresh from the start.
    if (utf8.hasError())
        text = Cp1251::decode(bytes);
    doc.setPlainText(text);
}

} // namespace CompilerFiles
