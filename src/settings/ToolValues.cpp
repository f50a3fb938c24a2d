/*
 * Carries a project's ticket and font settings between the stored record and the dialog's plain
 * values, and decides from the two which buttons may be pressed. fromRecord fills the values,
 * differsFrom and the button rules compare them with the record, and applyTo writes them back. The
 * rest supplies defaults and shortens stored paths for display.
 */
#include "settings/ToolValues.h"

#include "project/ProjectTexts.h"
#include "settings/SettingsTexts.h"

#include <algorithm>

namespace ToolLogic {

// Each field set here is also compared in differsFrom and written in applyTo, so a new setting
// belongs in all three.
ToolValues fromRecord(const ProjectRec& rec)
{
    ToolValues v;
    v.ticketCount = rec.TicketCount;
    v.questionCount = rec.QuestionCount;
    v.caption = rec.TicketCaption;
    v.captAlign = rec.CaptAlign;
    v.oneFile = rec.OneFile;
    v.lIndent = rec.LIndent;
    v.rIndent = rec.RIndent;
    v.fIndent = rec.FIndent;
    v.sBefore = rec.SBefore;
    v.sAfter = rec.SAfter;
    v.lSpacing = rec.LSpacing;
    v.noDuplicates = rec.NoDuplicates;
    v.useTemplate = rec.UseTemplate;
    v.templatePath = rec.TemplateFile;
    v.ticketsPerPage = rec.TicketsPerPage;
    v.hidePageMark = rec.HidePageMark;
    v.signAlign = rec.SignAlign;
    v.headAlign = rec.HeadAlign;
    v.fontName = rec.FontName;
    v.fontSize = rec.FontSize;
    v.useColor = rec.UseColor;
    v.fontColor = quint32(rec.FontColor);
    v.style = StyleString::decode(rec.FontStyle);
    return v;
}

bool differsFrom(const ToolValues& v, const ProjectRec& rec)
{
    // The style is compared as the composed string, the form the record stores. With useColor off,
    // colours 0x0000FF and 0xFFFFFF count as equal.
    return v.ticketCount != rec.TicketCount || v.questionCount != rec.QuestionCount ||
           v.caption != rec.TicketCaption || v.captAlign != rec.CaptAlign ||
           v.oneFile != rec.OneFile || v.lIndent != rec.LIndent || v.rIndent != rec.RIndent ||
           v.fIndent != rec.FIndent || v.sBefore != rec.SBefore || v.sAfter != rec.SAfter ||
           v.lSpacing != rec.LSpacing || v.noDuplicates != rec.NoDuplicates ||
           v.useTemplate != rec.UseTemplate || v.templatePath != rec.TemplateFile ||
           v.ticketsPerPage != rec.TicketsPerPage || v.hidePageMark != rec.HidePageMark ||
           v.signAlign != rec.SignAlign || v.headAlign != rec.HeadAlign ||
           v.fontName != rec.FontName || v.fontSize != rec.FontSize || v.useColor != rec.UseColor ||
           StyleString::compose(v.style) != rec.FontStyle ||
           (v.useColor && v.fontColor != quint32(rec.FontColor));
}

bool okEnabled(const ToolValues& v, const ProjectRec& rec)
{
    return differsFrom(v, rec) && !v.caption.isEmpty();
}

Buttons updateButton(const ToolValues& v, const ProjectRec& rec, bool fileSelected)
{
    Buttons b;
    b.ok = okEnabled(v, rec);
    b.optimum = true;
    b.maximum = true;
    // The reset follows the assignments, so a missing selection overrules even a pending change.
    if (!fileSelected)
        b = Buttons{};
    if (v.oneFile)
        b.maximum = false;
    return b;
}

void applyTo(const ToolValues& v, ProjectRec& rec)
{
    const int cut = ProjectRec::shortCapacity;
    rec.TicketCount = v.ticketCount;
    rec.QuestionCount = v.questionCount;
    rec.TicketCaption = v.caption.left(cut);
    rec.TemplateFile = v.templatePath.left(cut);
    rec.CaptAlign = v.captAlign;
    rec.OneFile = v.oneFile;
    rec.LIndent = v.lIndent;
    rec.RIndent = v.rIndent;
    rec.FIndent = v.fIndent;
    rec.SBefore = v.sBefore;
    rec.SAfter = v.sAfter;
    rec.LSpacing = v.lSpacing;
    rec.NoDuplicates = v.noDuplicates;
    rec.UseTemplate = v.useTemplate;
    rec.TicketsPerPage = v.ticketsPerPage;
    rec.SignAlign = v.signAlign;
    rec.HeadAlign = v.headAlign;
    rec.FontName = v.fontName.left(cut);
    rec.FontSize = v.fontSize;
    rec.UseColor = v.useColor;
    // The cast keeps the 32 bits and fromRecord casts back. The colour is written even while
    // useColor is off.
    rec.FontColor = qint32(v.fontColor);
    rec.FontStyle = StyleString::compose(v.style);
    rec.HidePageMark = v.hidePageMark;
}

void fontDefaults(ToolValues& v)
{
    v.style = StyleString::Boxes{};
    v.useColor = false;
    v.fontName = defaultFontName;
    v.fontSize = defaultFontSize;
}

ProjectRec defaultsFromFiles(const QString& baseDir, int fileCount,
                             const CountPlanning::LineCount& lineCount)
{
    // File 0 seeds the minimum, so lineCount is asked for index 0 even when fileCount is 0. Files
    // of 12, 9 and 15 lines give 9 tickets of 3 questions.
    int shortest = lineCount(0);
    for (int i = 1; i < fileCount; ++i)
        shortest = std::min(shortest, lineCount(i));
    ProjectRec rec = defaultProjectRec(baseDir);
    rec.TicketCount = shortest;
    rec.QuestionCount = fileCount;
    return rec;
}

QString fileNameOf(const QString& path)
{
    const int cut =
        std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                  path.lastIndexOf(QLatin1Char(':'))});
    return path.mid(cut + 1);
}

QString nameWithoutExtension(const QString& path)
{
    const QString name = fileNameOf(path);
    // plan.txt has 8 characters and keeps 4. Without the bound of 0, left() would get a negative
    // count for a shorter name and return it whole.
    return name.left(std::max(0, int(name.size()) - 4));
}

QString windowTitle(const QString& lastProject)
{
    // An untitled project's name skips the cut, which would take its last four characters.
    const QString name = fileNameOf(lastProject);
    return SettingsTexts::titlePrefix +
           (name == ProjectTexts::untitledProject ? name : nameWithoutExtension(lastProject));
}

} // namespace ToolLogic
