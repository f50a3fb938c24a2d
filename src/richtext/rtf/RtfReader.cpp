#include "richtext/rtf/RtfReader.h"

#include "richtext/rtf/RtfReaderCore.h"

#include <QTextDocument>

// Where "{\rtf" starts, after a byte-order mark or blank lines that some
// converters put in front of it; -1 when the data is no RTF.
static qsizetype rtfStart(const QByteArray& data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf") ? i : -1;
}

bool RtfReader::looksLikeRtf(const QByteArray& data)
{
    return rtfStart(data) >= 0;
}

void RtfReader::read(const QByteArray& rtf, QTextDocument& doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    {
        // What stands in front of "{\rtf" is no part of the text; the view
        // shares the caller's bytes, which outlive the parser.
        const qsizetype start = qMax<qsizetype>(rtfStart(rtf), 0);
        const QByteArray data =
            start > 0 ? QByteArray::fromRawData(rtf.constData() + start, rtf.size() - start) : rtf;
        RtfReaderCore reader(data, doc);
        reader.run();
    }
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}
