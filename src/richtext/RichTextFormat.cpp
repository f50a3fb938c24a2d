/*
 * Stores file content that Qt does not model as user resources of the QTextDocument, under two
 * fixed names, and reads it back from there. It also supplies the default font and finds section
 * ends by comparing a block's format with its successor's.
 */
#include "richtext/RichTextFormat.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace RichText {

QFont baseFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(8);
    return font;
}

namespace {

const QUrl& preambleName()
{
    static const QUrl name(QStringLiteral("varnoq-kept:preamble"));
    return name;
}

const QUrl& sectionName()
{
    static const QUrl name(QStringLiteral("varnoq-kept:section"));
    return name;
}

} // namespace

QByteArrayList keptPreamble(const QTextDocument& doc)
{
    // Without the resource the variant is invalid and converts to an empty list, so callers cannot
    // tell "never set" from "set empty".
    return doc.resource(QTextDocument::UserResource, preambleName()).value<QByteArrayList>();
}

void setKeptPreamble(QTextDocument& doc, const QByteArrayList& groups)
{
    // An empty list is stored too: it replaces what was there.
    doc.addResource(QTextDocument::UserResource, preambleName(), QVariant::fromValue(groups));
}

QByteArray firstSectionWords(const QTextDocument& doc)
{
    return doc.resource(QTextDocument::UserResource, sectionName()).toByteArray();
}

void setFirstSectionWords(QTextDocument& doc, const QByteArray& words)
{
    doc.addResource(QTextDocument::UserResource, sectionName(), words);
}

bool endsSection(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(SectionBreak))
        return false;
    const QTextBlock next = block.next();
    // Blocks with ids 3, 3, 4 give false for the first and true for the second. A marked block at
    // the document's end also counts.
    return !next.isValid() || !next.blockFormat().hasProperty(SectionBreak) ||
           next.blockFormat().intProperty(SectionId) != format.intProperty(SectionId);
}

} // namespace RichText
