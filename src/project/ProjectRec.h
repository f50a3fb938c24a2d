#pragma once

#include <QString>
#include <algorithm>
#include <array>

class QIODevice;

// Every setting of a project and its question files; the project file (".zpj")
// is this record and nothing else, 4111 bytes at fixed offsets.
struct ProjectRec
{
    static constexpr int maxFiles = 15;
    static constexpr int fileNameCapacity = 255;
    static constexpr int shortCapacity = 64;
    static constexpr int styleCapacity = 10;
    // Indents and spacing in points, as Word bounds them (22 inches): a
    // damaged record's value is held within, so that the layout's arithmetic
    // on it cannot overflow.
    static constexpr qint32 maxParagraphPoints = 1584;
    static qint32 boundParagraph(qint32 points)
    {
        return std::clamp(points, -maxParagraphPoints, maxParagraphPoints);
    }
    // A font size the text can have (Qt refuses 0 and below, with a warning
    // for every piece of text): 1 to 1638 points.
    static qint32 boundFontSize(qint64 points)
    {
        return qint32(std::clamp<qint64>(points, 1, 1638));
    }

    bool OneFile = false;
    bool NoDuplicates = true;
    bool UseTemplate = false;
    bool HidePageMark = true;
    bool UseColor = false;
    qint32 LIndent = 15;
    qint32 RIndent = 5;
    qint32 FIndent = 5;
    qint32 SBefore = 1;
    qint32 SAfter = 1;
    qint32 LSpacing = 2;
    qint32 CaptAlign = 1;
    qint32 HeadAlign = 0;
    qint32 SignAlign = 1;
    qint32 TicketCount = 1;
    qint32 QuestionCount = 1;
    qint32 TicketsPerPage = 2;
    qint32 FontSize = 10;
    qint32 FontColor = 0; // 0x00BBGGRR
    QString FontStyle;
    QString FontName = QStringLiteral("Times New Roman");
    QString TemplateFile;
    QString TicketCaption = QStringLiteral("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ");
    std::array<QString, maxFiles> Files;
    qint32 FileCount = 0;

    bool operator==(const ProjectRec& other) const;
    bool operator!=(const ProjectRec& other) const { return !(*this == other); }
};

// The record with every default; the template is "Shablons/DEMO.hbl" under
// baseDir (which ends with a separator), cut to its field like any value.
ProjectRec defaultProjectRec(const QString& baseDir);

// The stored bytes. Throws VarnoqError when a text has characters that
// Windows-1251 cannot hold (it would be stored damaged otherwise).
QByteArray encodeProjectRec(const ProjectRec& rec);
// bytes holds at least one record; a damaged FileCount is brought into 0..15.
ProjectRec decodeProjectRec(const QByteArray& bytes);

// Throws FileError; the record is read only from a valid project file
// (check with DataFile::isValidDataFile first).
ProjectRec readProject(const QString& path);
// Both throw VarnoqError (see encodeProjectRec) before writing anything, and
// FileError when the file or device takes no more.
void writeProject(const QString& path, const ProjectRec& rec);
void writeProject(QIODevice& out, const ProjectRec& rec);
