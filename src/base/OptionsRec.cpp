/*
 * Turns the options into a fixed-size byte record and back, and reads or writes that record as a
 * file. Encoding and decoding share one table of offsets, so both must change together with it.
 * Writing encodes the whole record before any byte is handed on. The menu commands change only the
 * record in memory; saving it is a separate call.
 */
#include "base/OptionsRec.h"
#include "base/BaseTexts.h"

#include "base/DataFile.h"
#include "base/RecordIo.h"

namespace {

enum Offset {
    oHideAnswer = 0,
    oShortPath = 1,
    oStartLoad = 2,
    oAlgorithm = 3,
    oLastProject = 4,
    // The path takes a length byte and 255 bytes of text: 4 + 1 + 255 = 260.
    oPreview = 260,
    // inside the preview record
    pCopies = 0,
    pOrient = 4,
    pNumering = 5,
    pColumns = 6,
    pScale = 10,
    pLeftMargin = 14,
    pRightMargin = 18,
    pTopMargin = 22,
    pBottomMargin = 26,
    previewSize = 30,
};
constexpr int lastProjectCapacity = 255;
// Stops the build when the end of the layout, 260 + 30 = 290, no longer matches the record size
// used for the file.
static_assert(oPreview + previewSize == DataFile::optionsRecSize);

} // namespace

bool PreviewRec::operator==(const PreviewRec& o) const
{
    return Copies == o.Copies && Orient == o.Orient && Numering == o.Numering
           && Columns == o.Columns && Scale == o.Scale && LeftMargin == o.LeftMargin
           && RightMargin == o.RightMargin && TopMargin == o.TopMargin
           && BottomMargin == o.BottomMargin;
}

bool OptionsRec::operator==(const OptionsRec& o) const
{
    return HideAnswer == o.HideAnswer && ShortPath == o.ShortPath && StartLoad == o.StartLoad
           && Algorithm == o.Algorithm && LastProject == o.LastProject && Preview == o.Preview;
}

PreviewRec defaultPreviewRec()
{
    return PreviewRec();
}

OptionsRec defaultOptionsRec(const PreviewRec& preview)
{
    OptionsRec rec;
    rec.Preview = preview;
    return rec;
}

QByteArray encodeOptionsRec(const OptionsRec& rec)
{
    RecordWriter w(DataFile::optionsRecSize);
    w.putBool(oHideAnswer, rec.HideAnswer);
    w.putBool(oShortPath, rec.ShortPath);
    w.putBool(oStartLoad, rec.StartLoad);
    w.putByte(oAlgorithm, rec.Algorithm);
    // Throws for a path with characters Windows-1251 lacks, so writeOptions() then fails before it
    // touches its target; a longer path is cut to 255 bytes.
    w.putString(oLastProject, lastProjectCapacity, rec.LastProject);
    const PreviewRec& p = rec.Preview;
    w.putInt(oPreview + pCopies, p.Copies);
    w.putBool(oPreview + pOrient, p.Orient);
    w.putBool(oPreview + pNumering, p.Numering);
    w.putInt(oPreview + pColumns, p.Columns);
    w.putInt(oPreview + pScale, p.Scale);
    w.putInt(oPreview + pLeftMargin, p.LeftMargin);
    w.putInt(oPreview + pRightMargin, p.RightMargin);
    w.putInt(oPreview + pTopMargin, p.TopMargin);
    w.putInt(oPreview + pBottomMargin, p.BottomMargin);
    return w.bytes();
}

OptionsRec decodeOptionsRec(const QByteArray& bytes)
{
    // Fields are read at fixed offsets, so the caller must pass a full record.
    Q_ASSERT(bytes.size() >= DataFile::optionsRecSize);
    const RecordReader r(bytes);
    OptionsRec rec;
    rec.HideAnswer = r.getBool(oHideAnswer);
    rec.ShortPath = r.getBool(oShortPath);
    rec.StartLoad = r.getBool(oStartLoad);
    // Kept as stored, even when it is neither 1 nor 2; algorithmNumber() treats anything but 2 as
    // algorithm 1.
    rec.Algorithm = r.getByte(oAlgorithm);
    rec.LastProject = r.getString(oLastProject, lastProjectCapacity);
    PreviewRec& p = rec.Preview;
    p.Copies = r.getInt(oPreview + pCopies);
    p.Orient = r.getBool(oPreview + pOrient);
    p.Numering = r.getBool(oPreview + pNumering);
    p.Columns = r.getInt(oPreview + pColumns);
    p.Scale = r.getInt(oPreview + pScale);
    // Margins are the only numbers bounded here: a stored 5000 becomes 1000, and -5000 becomes
    // -1000. Copies, columns and scale come through unchanged.
    p.LeftMargin = PreviewRec::boundMargin(r.getInt(oPreview + pLeftMargin));
    p.RightMargin = PreviewRec::boundMargin(r.getInt(oPreview + pRightMargin));
    p.TopMargin = PreviewRec::boundMargin(r.getInt(oPreview + pTopMargin));
    p.BottomMargin = PreviewRec::boundMargin(r.getInt(oPreview + pBottomMargin));
    return rec;
}

OptionsRec readOptions(const QString& optionsFile)
{
    // A file that fails this check gives the defaults without an error; a failure in the read
    // below reaches the caller instead.
    if (!DataFile::isValidDataFile(optionsFile))
        return defaultOptionsRec(defaultPreviewRec());
    return decodeOptionsRec(DataFile::readRecord(optionsFile, DataFile::optionsRecSize));
}

void writeOptions(const QString& optionsFile, const OptionsRec& rec)
{
    DataFile::writeRecord(optionsFile, encodeOptionsRec(rec));
}

void writeOptions(QIODevice& out, const OptionsRec& rec)
{
    DataFile::writeRecord(out, encodeOptionsRec(rec));
}

namespace OptionCommands {

void startLoad(OptionsRec& rec, bool checked)
{
    rec.StartLoad = checked;
}

void shortPath(OptionsRec& rec, bool checked)
{
    rec.ShortPath = checked;
}

void hideAnswer(OptionsRec& rec, bool checked)
{
    rec.HideAnswer = checked;
}

QString algorithm(OptionsRec& rec, bool checked)
{
    // The number is set first because the caption is built from it.
    rec.Algorithm = checked ? 2 : 1;
    return BaseTexts::algorithmCaptionPrefix + QString::number(rec.Algorithm);
}

} // namespace OptionCommands
