#pragma once

#include "richtext/RichTextFormat.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QTextImageFormat>

class QTextDocument;

// One \pict group as the reader collected it.
struct RtfPicture
{
    RichText::PictureKind kind = RichText::PictureKind::Unknown;
    QByteArray data;
    // \picw/\pich: pixels for bitmaps, metafile units (usually 0.01 mm) otherwise.
    int picw = 0;
    int pich = 0;
    // \picwgoal/\pichgoal in twips, and \picscalex/\picscaley in per cent.
    int goalw = 0;
    int goalh = 0;
    int scalex = 100;
    int scaley = 100;
    // \wbitmap's geometry.
    int widthBytes = 0;
    int bitsPerPixel = 1;
};

// Turns collected pictures into document resources. One instance per read:
// it remembers which pictures it has already decoded, so a picture repeated
// a thousand times is decoded once.
class RtfPictureMaker
{
public:
    explicit RtfPictureMaker(QTextDocument& doc) : m_doc(doc) {}

    // The format of the character that shows the picture; its image is added to
    // the document. Never fails: undrawable data gets a placeholder image.
    QTextImageFormat makeFormat(const RtfPicture& picture);
    // A placeholder of the given size in twips, for an object without a picture.
    QTextImageFormat makePlaceholder(int widthTwips, int heightTwips);

    // Bigger pictures are drawn smaller; their displayed size is kept.
    static constexpr int maxImageSide = 4096;
    // No picture is shown larger than this many pixels a side.
    static constexpr int maxDisplaySide = 20000;
    // Pixels of all images one document may hold (256 MB in 32-bit colour).
    static constexpr qint64 maxPixelsPerDocument = 64 * 1024 * 1024;

private:
    struct Decoded
    {
        QString name;
        QSize naturalSize; // pixels; empty when unknown
        bool placeholder = false;
    };
    Decoded decode(const RtfPicture& picture);
    QString addImage(const QImage& image, const QByteArray& key);

    QTextDocument& m_doc;
    QHash<QByteArray, Decoded> m_decoded;
    qint64 m_pixelBudget = maxPixelsPerDocument;
};
