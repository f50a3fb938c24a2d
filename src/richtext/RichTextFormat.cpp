#include "richtext/RichTextFormat.h"

#include <QTextDocument>
#include <QUrl>

namespace RichText {

namespace {

const QUrl& preambleName()
{
    static const QUrl name(QStringLiteral("varnoq-kept:preamble"));
    return name;
}

} // namespace

QByteArrayList keptPreamble(const QTextDocument& doc)
{
    return doc.resource(QTextDocument::UserResource, preambleName()).value<QByteArrayList>();
}

void setKeptPreamble(QTextDocument& doc, const QByteArrayList& groups)
{
    // An empty list is stored too: it replaces what was there.
    doc.addResource(QTextDocument::UserResource, preambleName(), QVariant::fromValue(groups));
}

} // namespace RichText
