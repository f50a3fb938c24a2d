#pragma once

#include "project/ProjectRec.h"
#include "settings/CountPlanning.h"
#include "settings/StyleString.h"

#include <QString>

// What the settings dialog's controls hold, as plain values, and the rules
// that compare them with the project, apply them and fill them. The dialog
// (ToolDialog, formerly TfmTool) reads its widgets into this and writes this
// back into them; everything that decides lives here.
struct ToolValues
{
    int ticketCount = 1;   // "Заданий", as read (may lie outside its bounds)
    int questionCount = 1; // "Вопросов в задании", as read
    QString caption;
    int captAlign = 1;
    bool oneFile = false;
    int lIndent = 15;
    int rIndent = 5;
    int fIndent = 5;
    int sBefore = 1;
    int sAfter = 1;
    int lSpacing = 2;
    bool noDuplicates = false;
    bool useTemplate = false;
    QString templatePath; // the template the dialog refers to
    int ticketsPerPage = 1;
    bool hidePageMark = false;
    int signAlign = 1;
    int headAlign = 0;
    QString fontName; // the picker's selected name, empty when none is selected
    int fontSize = 10;
    bool useColor = false;
    quint32 fontColor = 0x00FFFFFF; // selected in the colour picker (0x00BBGGRR)
    StyleString::Boxes style;
};

namespace ToolLogic {

inline constexpr int maxTickets = 70;
inline constexpr int maxQuestions = 100;
inline constexpr int minFontSize = 8;
inline constexpr int maxFontSize = 24;
inline constexpr int indentStep = 5;
inline const QString defaultFontName = QStringLiteral("Times New Roman");
inline constexpr int defaultFontSize = 10;

// The record's values as the controls take them; the counts and the size are
// still to be brought into their boxes' bounds by whoever sets the boxes.
ToolValues fromRecord(const ProjectRec& rec);

// A field that "Применить" writes differs from the record (the colour only
// while "Цвет" is checked). Texts compare exactly.
bool differsFrom(const ToolValues& v, const ProjectRec& rec);
// "Применить" may be pressed: something differs and the caption is not empty.
bool okEnabled(const ToolValues& v, const ProjectRec& rec);

struct Buttons
{
    bool ok = false;
    bool optimum = false;
    bool maximum = false;
};
// The three buttons that depend on the project: with no file selected in the
// main window's list none may be pressed; one-file mode has no "Максимально".
Buttons updateButton(const ToolValues& v, const ProjectRec& rec, bool fileSelected);

// Writes every field the dialog edits; the three texts are cut to 64
// characters, the question files stay as they are.
void applyTo(const ToolValues& v, ProjectRec& rec);

// "По умолчанию" on the font page; the colour stays selected, only unused.
void fontDefaults(ToolValues& v);

// "Установить настройки по умолчанию": the record defaults, with as many
// questions per ticket as there are files and as many tickets as the
// shortest of them has lines. Every file is read (the first one always);
// a FileError passes through.
ProjectRec defaultsFromFiles(const QString& baseDir, int fileCount,
                             const CountPlanning::LineCount& lineCount);

// The file-name part of a stored path, which may come from either system.
QString fileNameOf(const QString& path);
// A file's name shown without its last four characters (the extension).
QString nameWithoutExtension(const QString& path);
// The dialog's title for the project at lastProject.
QString windowTitle(const QString& lastProject);

} // namespace ToolLogic
