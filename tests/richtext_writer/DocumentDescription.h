#pragma once

// A document as text and formatting, for comparing two readings of the same
// content: what a user would see differ shows up here, fragment boundaries
// and format property order do not.

#include "richtext/RichTextFormat.h"

#include <QTextBlock>
#include <QTextDocument>

// Lengths in whole twips, as RTF keeps them; a family left unset is the
// document's default, which is what the user sees.
inline QString twipsText(qreal pixels)
{
    return QString::number(qRound(pixels * RichText::twipsPerPixel));
}

inline QString charDescription(const QTextCharFormat& f, const QString& defaultFamily)
{
    QStringList d;
    d << f.fontFamilies().toStringList().value(0, defaultFamily)
      << QString::number(f.fontPointSize());
    if (f.fontWeight() >= QFont::DemiBold)
        d << "b";
    if (f.fontItalic())
        d << "i";
    if (f.underlineStyle() != QTextCharFormat::NoUnderline)
        d << "u" + QString::number(f.underlineStyle());
    if (f.fontStrikeOut())
        d << "s";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        d << "super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        d << "sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        d << "fg" + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        d << "bg" + f.background().color().name();
    if (f.hasProperty(RichText::FootnoteRtf))
        d << QString("note%1 nfc%2 %3")
                 .arg(f.boolProperty(RichText::FootnoteIsEndnote) ? "(end)" : "")
                 .arg(f.intProperty(RichText::FootnoteNumbering))
                 .arg(qHash(f.property(RichText::FootnoteRtf).toByteArray()));
    if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        const QByteArray data = f.property(RichText::OriginalPictureData).toByteArray();
        d << QString("pic %1x%2 kind%3 %4 bytes %5")
                 .arg(twipsText(image.width()))
                 .arg(twipsText(image.height()))
                 .arg(f.intProperty(RichText::OriginalPictureKind))
                 .arg(data.size())
                 .arg(qHash(data));
        if (f.hasProperty(RichText::ObjectRtf))
            d << "object " + f.property(RichText::ObjectClass).toString() +
                     QString::number(f.intProperty(RichText::ObjectKindProperty)) + " " +
                     QString::number(qHash(f.property(RichText::ObjectRtf).toByteArray()));
    }
    return d.join(' ');
}

inline QString blockDescription(const QTextBlockFormat& f)
{
    return QString("align%1 li%2 ri%3 fi%4 sb%5 sa%6 lh%7/%8")
        .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
        .arg(twipsText(f.leftMargin()))
        .arg(twipsText(f.rightMargin()))
        .arg(twipsText(f.textIndent()))
        .arg(twipsText(f.topMargin()))
        .arg(twipsText(f.bottomMargin()))
        .arg(f.lineHeightType())
        .arg(f.lineHeightType() == QTextBlockFormat::ProportionalHeight
                 ? QString::number(f.lineHeight())
                 : twipsText(f.lineHeight()));
}

// Every paragraph with its format, then its runs; neighbouring runs that look
// the same are one run, so a different split into fragments does not matter.
inline QString describeDocument(const QTextDocument& doc)
{
    QStringList lines;
    // Headers, footers and formula settings are not shown but kept.
    for (const QByteArray& group : RichText::keptPreamble(doc))
        lines << "kept " + QString::number(group.size()) + " " + QString::number(qHash(group));
    if (const QByteArray words = RichText::firstSectionWords(doc); !words.isEmpty())
        lines << "section " + QString::fromLatin1(words);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        lines << "P " + blockDescription(block.blockFormat());
        // A section ends here: what the next one begins with.
        if (RichText::endsSection(block)) {
            for (const QByteArray& entry :
                 block.blockFormat().property(RichText::SectionBreak).value<QByteArrayList>())
                lines << "  sect " + (entry.startsWith('{') ? QString::number(entry.size()) + " " +
                                                                  QString::number(qHash(entry))
                                                            : QString::fromLatin1(entry));
        }
        QString lastFormat;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString format =
                charDescription(fragment.charFormat(), doc.defaultFont().family());
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, "<line>").replace('\t', "<tab>");
            if (format == lastFormat)
                lines.last() += text;
            else
                lines << "  [" + format + "] " + text;
            lastFormat = format;
        }
    }
    return lines.join('\n');
}
