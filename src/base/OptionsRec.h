#pragma once

#include <QString>
#include <algorithm>

class QIODevice;

// Print and preview settings, kept inside the options record (30 bytes).
struct PreviewRec
{
    qint32 Copies = 1;
    bool Orient = true;
    bool Numering = false;
    qint32 Columns = 2;
    qint32 Scale = 500;
    qint32 LeftMargin = 10; // millimetres
    qint32 RightMargin = 10;
    qint32 TopMargin = 10;
    qint32 BottomMargin = 10;

    // A margin past any paper (a metre): what is read from a file, or handed
    // to the layout, is held within -maxMargin..maxMargin, so that the
    // arithmetic on it cannot overflow.
    static constexpr qint32 maxMargin = 1000;
    static qint32 boundMargin(qint64 millimetres)
    {
        return qint32(std::clamp<qint64>(millimetres, -maxMargin, maxMargin));
    }

    bool operator==(const PreviewRec& o) const;
};

// The user's options and the current project's path; the options file
// "Varnoq.dat" is this record, 290 bytes.
struct OptionsRec
{
    bool HideAnswer = true;
    bool ShortPath = true;
    bool StartLoad = false;
    quint8 Algorithm = 2; // 2 is algorithm 2, any other value algorithm 1
    QString LastProject = QStringLiteral("Untitled");
    PreviewRec Preview;

    bool operator==(const OptionsRec& o) const;
    int algorithmNumber() const { return Algorithm == 2 ? 2 : 1; }
};

PreviewRec defaultPreviewRec();
OptionsRec defaultOptionsRec(const PreviewRec& preview);

QByteArray encodeOptionsRec(const OptionsRec& rec); // throws VarnoqError (see ProjectRec)
OptionsRec decodeOptionsRec(const QByteArray& bytes);

// The options from the file when it is a valid options file, else the defaults.
// Throws FileError when a valid-looking file cannot be read.
OptionsRec readOptions(const QString& optionsFile);
// Through the save routine; FileError when the file or device takes no more.
void writeOptions(const QString& optionsFile, const OptionsRec& rec);
void writeOptions(QIODevice& out, const OptionsRec& rec);

// What the four commands of the "Опции" menu do to the record; `checked` is the
// command's check mark after the user toggled it.
namespace OptionCommands {
void startLoad(OptionsRec& rec, bool checked);
void shortPath(OptionsRec& rec, bool checked);
void hideAnswer(OptionsRec& rec, bool checked);
// Returns the command's new caption ("Алгоритм 1" / "Алгоритм 2").
QString algorithm(OptionsRec& rec, bool checked);
} // namespace OptionCommands
