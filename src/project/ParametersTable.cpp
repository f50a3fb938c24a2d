/*
 * Turns a project record into the texts of the parameters panel without touching a widget. One
 * function makes the column titles from the project's path, the other formats the settings as
 * key/value pairs, with fixed words from ProjectTexts for flags and for settings left at their
 * default.
 */
#include "project/ParametersTable.h"

#include "base/NamedColors.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"

#include <QFileInfo>

namespace ParametersTable {

namespace {

QString yesNo(bool value)
{
    return value ? ProjectTexts::yes : ProjectTexts::no;
}

} // namespace

Row titles(const QString& projectPath)
{
    QString name = QFileInfo(projectPath).fileName();
    // Four characters are the dot and a three-letter extension: "exam.zpj" becomes "exam". The
    // untitled name has no extension and would lose letters.
    if (name != ProjectTexts::untitledProject)
        name.chop(4);
    return {ProjectTexts::paramTitle, name};
}

QString colorName(qint32 color)
{
    return NamedColors::displayName(quint32(color));
}

QList<Row> rows(const ProjectRec& p)
{
    using namespace ProjectTexts;
    const QString style = p.FontStyle.isEmpty() ? byDefault : p.FontStyle;
    // The flag decides, not the value: a FontColor of 0 is black, a colour like any other.
    const QString color = p.UseColor ? colorName(p.FontColor) : byDefault;
    const QString templ =
        p.UseTemplate ? StoredPath::fileName(p.TemplateFile).chopped(4) : noTemplate;
    return {
        {paramCaption, p.TicketCaption},
        {paramFont, p.FontName},
        {paramSize, QString::number(p.FontSize)},
        {paramStyle, style},
        {paramColor, color},
        {paramTickets, QString::number(p.TicketCount)},
        {paramQuestions, QString::number(p.QuestionCount)},
        {paramOneFile, yesNo(p.OneFile)},
        {paramNoDuplicates, yesNo(p.NoDuplicates)},
        {paramTemplate, templ},
        {paramHideMark, yesNo(p.HidePageMark)},
        {paramPerPage, QString::number(p.TicketsPerPage)},
    };
}

} // namespace ParametersTable
