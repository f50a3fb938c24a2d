/*
 * Converts a project record to and from its fixed-size stored form. Encoding and decoding go
 * through one table of byte offsets, so both sides agree on where each field lies; the read and
 * write functions only join them to DataFile, which does the file access. Decoding brings the
 * values that could upset later code into range. A new field needs an offset, a line in both
 * conversions and one in the comparison.
 */
#include "project/ProjectRec.h"

#include "base/DataFile.h"
#include "base/RecordIo.h"

namespace {

// Offsets of the stored record.
enum Offset {
    // The fields are packed without padding: five one-byte flags, then fourteen four-byte integers
    // from 5 up to 61, then the texts. A text takes one byte more than its capacity, so FontStyle
    // with capacity 10 fills 61 to 71 and FontName starts at 72.
    oOneFile = 0,
    oNoDuplicates = 1,
    oUseTemplate = 2,
    oHidePageMark = 3,
    oUseColor = 4,
    oLIndent = 5,
    oRIndent = 9,
    oFIndent = 13,
    oSBefore = 17,
    oSAfter = 21,
    oLSpacing = 25,
    oCaptAlign = 29,
    oHeadAlign = 33,
    oSignAlign = 37,
    oTicketCount = 41,
    oQuestionCount = 45,
    oTicketsPerPage = 49,
    oFontSize = 53,
    oFontColor = 57,
    oFontStyle = 61,
    oFontName = 72,
    oTemplateFile = 137,
    oTicketCaption = 202,
    oFiles = 267,
    oFileCount = 4107,
};
constexpr int fileEntrySize = ProjectRec::fileNameCapacity + 1;
// Fifteen entries of 256 bytes are 3840, and 267 + 3840 = 4107. A changed capacity or file limit
// stops the build here instead of shifting the layout of stored projects.
static_assert(oFiles + ProjectRec::maxFiles * fileEntrySize == oFileCount);
static_assert(oFileCount + 4 == DataFile::projectRecSize);

} // namespace

bool ProjectRec::operator==(const ProjectRec& o) const
{
    // Files is compared whole, all fifteen entries and not just the first FileCount. Two records
    // listing the same files differ if one keeps an old path in an unused entry, which is why
    // FileList clears the entry it vacates.
    return OneFile == o.OneFile && NoDuplicates == o.NoDuplicates && UseTemplate == o.UseTemplate
           && HidePageMark == o.HidePageMark && UseColor == o.UseColor && LIndent == o.LIndent
           && RIndent == o.RIndent && FIndent == o.FIndent && SBefore == o.SBefore
           && SAfter == o.SAfter && LSpacing == o.LSpacing && CaptAlign == o.CaptAlign
           && HeadAlign == o.HeadAlign && SignAlign == o.SignAlign
           && TicketCount == o.TicketCount && QuestionCount == o.QuestionCount
           && TicketsPerPage == o.TicketsPerPage && FontSize == o.FontSize
           && FontColor == o.FontColor && FontStyle == o.FontStyle && FontName == o.FontName
           && TemplateFile == o.TemplateFile && TicketCaption == o.TicketCaption
           && Files == o.Files && FileCount == o.FileCount;
}

ProjectRec defaultProjectRec(const QString& baseDir)
{
    ProjectRec rec;
    // "Shablons/DEMO.hbl" has 17 characters, so a baseDir of up to 47 fits the 64 uncut.
    rec.TemplateFile = (baseDir + QStringLiteral("Shablons/DEMO.hbl")).left(ProjectRec::shortCapacity);
    return rec;
}

QByteArray encodeProjectRec(const ProjectRec& rec)
{
    RecordWriter w(DataFile::projectRecSize);
    w.putBool(oOneFile, rec.OneFile);
    w.putBool(oNoDuplicates, rec.NoDuplicates);
    w.putBool(oUseTemplate, rec.UseTemplate);
    w.putBool(oHidePageMark, rec.HidePageMark);
    w.putBool(oUseColor, rec.UseColor);
    w.putInt(oLIndent, rec.LIndent);
    w.putInt(oRIndent, rec.RIndent);
    w.putInt(oFIndent, rec.FIndent);
    w.putInt(oSBefore, rec.SBefore);
    w.putInt(oSAfter, rec.SAfter);
    w.putInt(oLSpacing, rec.LSpacing);
    w.putInt(oCaptAlign, rec.CaptAlign);
    w.putInt(oHeadAlign, rec.HeadAlign);
    w.putInt(oSignAlign, rec.SignAlign);
    w.putInt(oTicketCount, rec.TicketCount);
    w.putInt(oQuestionCount, rec.QuestionCount);
    w.putInt(oTicketsPerPage, rec.TicketsPerPage);
    w.putInt(oFontSize, rec.FontSize);
    w.putInt(oFontColor, rec.FontColor);
    w.putString(oFontStyle, ProjectRec::styleCapacity, rec.FontStyle);
    w.putString(oFontName, ProjectRec::shortCapacity, rec.FontName);
    w.putString(oTemplateFile, ProjectRec::shortCapacity, rec.TemplateFile);
    w.putString(oTicketCaption, ProjectRec::shortCapacity, rec.TicketCaption);
    // Unused entries are written too, since the record has the same size however many files it
    // lists.
    for (int i = 0; i < ProjectRec::maxFiles; ++i)
        w.putString(oFiles + i * fileEntrySize, ProjectRec::fileNameCapacity, rec.Files[i]);
    // The count is bounded on writing as well as on reading, so that it cannot point past the
    // fifteen entries.
    w.putInt(oFileCount, qBound(0, rec.FileCount, ProjectRec::maxFiles));
    return w.bytes();
}

ProjectRec decodeProjectRec(const QByteArray& bytes)
{
    // The caller has to supply enough bytes; this check is absent from builds without assertions.
    Q_ASSERT(bytes.size() >= DataFile::projectRecSize);
    const RecordReader r(bytes);
    ProjectRec rec;
    rec.OneFile = r.getBool(oOneFile);
    rec.NoDuplicates = r.getBool(oNoDuplicates);
    rec.UseTemplate = r.getBool(oUseTemplate);
    rec.HidePageMark = r.getBool(oHidePageMark);
    rec.UseColor = r.getBool(oUseColor);
    // The two sides are not symmetric here: encoding stores these five values as they are,
    // decoding clamps them. An indent of 2000 is written as 2000 and read back as 1584.
    rec.LIndent = ProjectRec::boundParagraph(r.getInt(oLIndent));
    rec.RIndent = ProjectRec::boundParagraph(r.getInt(oRIndent));
    rec.FIndent = ProjectRec::boundParagraph(r.getInt(oFIndent));
    rec.SBefore = ProjectRec::boundParagraph(r.getInt(oSBefore));
    rec.SAfter = ProjectRec::boundParagraph(r.getInt(oSAfter));
    // The spacing mode, alignments and ticket numbers come through as stored, so code using them
    // has to expect any 32-bit value.
    rec.LSpacing = r.getInt(oLSpacing);
    rec.CaptAlign = r.getInt(oCaptAlign);
    rec.HeadAlign = r.getInt(oHeadAlign);
    rec.SignAlign = r.getInt(oSignAlign);
    rec.TicketCount = r.getInt(oTicketCount);
    rec.QuestionCount = r.getInt(oQuestionCount);
    rec.TicketsPerPage = r.getInt(oTicketsPerPage);
    // A stored 0 becomes 1, and 5000 becomes 1638.
    rec.FontSize = ProjectRec::boundFontSize(r.getInt(oFontSize));
    rec.FontColor = r.getInt(oFontColor);
    rec.FontStyle = r.getString(oFontStyle, ProjectRec::styleCapacity);
    rec.FontName = r.getString(oFontName, ProjectRec::shortCapacity);
    rec.TemplateFile = r.getString(oTemplateFile, ProjectRec::shortCapacity);
    rec.TicketCaption = r.getString(oTicketCaption, ProjectRec::shortCapacity);
    for (int i = 0; i < ProjectRec::maxFiles; ++i)
        rec.Files[i] = r.getString(oFiles + i * fileEntrySize, ProjectRec::fileNameCapacity);
    rec.FileCount = qBound(0, r.getInt(oFileCount), ProjectRec::maxFiles);
    return rec;
}

ProjectRec readProject(const QString& path)
{
    return decodeProjectRec(DataFile::readRecord(path, DataFile::projectRecSize));
}

void writeProject(const QString& path, const ProjectRec& rec)
{
    // The record is encoded before writeRecord is entered, so a text that cannot be encoded throws
    // while the file at path is still untouched.
    DataFile::writeRecord(path, encodeProjectRec(rec));
}

void writeProject(QIODevice& out, const ProjectRec& rec)
{
    DataFile::writeRecord(out, encodeProjectRec(rec));
}
