#include "project/ParametersTable.h"

#include "project/ProjectTexts.h"

#include <QFileInfo>

namespace ParametersTable {

namespace {

QString yesNo(bool value)
{
    return value ? ProjectTexts::yes : ProjectTexts::no;
}

struct NamedColor
{
    quint32 bgr;
    const char16_t* name;
};

// The sixteen basic colours, as 0x00BBGGRR.
constexpr NamedColor namedColors[] = {
    {0x000000, u"Чёрный"},       {0x000080, u"Тёмно-красный"}, {0x008000, u"Зелёный"},
    {0x008080, u"Оливковый"},    {0x800000, u"Тёмно-синий"},   {0x800080, u"Фиолетовый"},
    {0x808000, u"Сине-зелёный"}, {0x808080, u"Серый"},         {0xC0C0C0, u"Серебристый"},
    {0x0000FF, u"Красный"},      {0x00FF00, u"Салатовый"},     {0x00FFFF, u"Жёлтый"},
    {0xFF0000, u"Синий"},        {0xFF00FF, u"Розовый"},       {0xFFFF00, u"Голубой"},
    {0xFFFFFF, u"Белый"},
};

} // namespace

Row titles(const QString& projectPath)
{
    QString name = QFileInfo(projectPath).fileName();
    if (name != ProjectTexts::untitledProject)
        name.chop(4);
    return {ProjectTexts::paramTitle, name};
}

QString colorName(qint32 color)
{
    for (const NamedColor& c : namedColors)
        if (c.bgr == quint32(color))
            return QString::fromUtf16(c.name);
    const quint32 v = quint32(color);
    return QStringLiteral("#%1%2%3")
        .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QList<Row> rows(const ProjectRec& p)
{
    using namespace ProjectTexts;
    const QString style = p.FontStyle.isEmpty() ? byDefault : p.FontStyle;
    const QString color = p.UseColor ? colorName(p.FontColor) : byDefault;
    const QString templ =
        p.UseTemplate ? QFileInfo(p.TemplateFile).fileName().chopped(4) : noTemplate;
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
