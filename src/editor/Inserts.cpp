/*
 * Puts two kinds of things into a document at a caret: single characters picked by code from a
 * font's table, and pictures read from disk. An inserted sign carries the insertedSign property,
 * and typingFormat later relies on that mark to tell signs from ordinary text and to find the
 * attributes typing should go on with. Picture bytes are sorted by content into metafile or
 * raster, and both builders report failure by returning a picture whose kind was never set. The
 * caller turns that into a FileError before the caret's text is touched.
 */
#include "editor/Inserts.h"
#include "base/ReadFile.h"

#include "base/Cp1251.h"
#include "base/Errors.h"
#include "editor/EditorTexts.h"
#include "richtext/CurrText.h"
#include "richtext/metafile/Metafile.h"
#include "richtext/metafile/SymbolFonts.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfPicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>

namespace SymbolTable {

bool isSymbolFont(const QString& fontName)
{
    const QString face = fontName.trimmed();
    // Wingdings is matched by its beginning, so "Wingdings 2" counts too, while Webdings and
    // Marlett must match whole.
    return SymbolFonts::encodingOf(face) != SymbolFonts::Encoding::None ||
           face.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
           face.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0 ||
           face.compare(QLatin1String("Marlett"), Qt::CaseInsensitive) == 0;
}

namespace {

bool showsSigns(const QString& fontName, int charset)
{
    // The Ansi charset overrides the face: even with a symbol font the code then stands for a
    // Latin character.
    return charset != Ansi && isSymbolFont(fontName);
}

} // namespace

QChar character(int code, const QString& fontName, int charset)
{
    // Codes outside one byte are clamped, not wrapped: 300 becomes 255 and -1 becomes 0, which
    // keeps the table lookups below in range.
    const auto byte = char16_t(qBound(0, code, 255));
    if (showsSigns(fontName, charset)) {
        if (SymbolFonts::encodingOf(fontName.trimmed()) == SymbolFonts::Encoding::Symbol)
            return QChar(RtfCodepages::symbolToUnicode(byte));
        // Sign fonts other than Symbol get a private use code point, the byte added to 0xF000:
        // 0x4A gives U+F04A. Such a character has a meaning only together with its font.
        return QChar(char16_t(0xF000 + byte));
    }
    if (charset == Ansi) {
        static RtfCodepages::Tables tables;
        return tables.get(1252)[byte];
    }
    return Cp1251::toUnicode(uchar(byte));
}

QString characters(const QString& fontName, int charset)
{
    QString list;
    list.reserve(codeCount);
    // Each code gives exactly one QChar, so the character at index i belongs to code firstCode +
    // i.
    for (int code = firstCode; code <= lastCode; ++code)
        list += character(code, fontName, charset);
    return list;
}

QTextCharFormat characterFormat(const QString& fontName, int charset, int size)
{
    QTextCharFormat format;
    // With Ansi and a symbol font no family is set, so merging keeps the font of the surrounding
    // text; naming the symbol font would draw the Latin character as a sign.
    if (charset != Ansi || !isSymbolFont(fontName))
        format.setFontFamilies(QStringList{fontName});
    if (size > 0)
        format.setFontPointSize(size);
    format.setForeground(QColor(Qt::black));
    // The plain values are set explicitly because merge only overrides properties that are
    // present; left out, bold or underline of the surrounding text would pass to the sign.
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

namespace {

bool isSign(const QTextCharFormat& format)
{
    return format.hasProperty(insertedSign);
}

bool isText(const QTextCharFormat& format)
{
    return !isSign(format) && !format.isImageFormat() &&
           format.objectType() == QTextFormat::NoObject;
}

// The attributes of the character at a position of the document.
QTextCharFormat formatAt(QTextDocument* doc, int position)
{
    QTextCursor c(doc);
    // A cursor's charFormat describes the character before it, hence the step of one past the
    // wanted position.
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

// Gives the attributes for text typed right behind a sign, or nothing when the caret's own format
// can stand: with a selection, at the start of a paragraph, or when the caret's format no longer
// carries the sign mark.
std::optional<QTextCharFormat> typingFormat(const QTextCursor& caret)
{
    if (caret.hasSelection() || caret.positionInBlock() == 0)
        return std::nullopt;
    QTextDocument* doc = caret.document();
    const QTextBlock block = caret.block();
    const int position = caret.position();
    const QTextCharFormat sign = formatAt(doc, position - 1);
    const QTextCharFormat current = caret.charFormat();
    if (!isSign(sign) || !isSign(current))
        return std::nullopt;
    // A block's length counts its separator: "abc" has length 4, so position 3 is already the end
    // and has no character after it to look at.
    const bool atEnd = caret.positionInBlock() >= block.length() - 1;
    const QTextCharFormat after = atEnd ? QTextCharFormat() : formatAt(doc, position);
    if (!atEnd && isSign(after))
        return std::nullopt; // among signs: what is typed joins them

    // Three sources in rising priority: the paragraph's character format, the text right after the
    // caret, and the nearest text before it. In "ab", sign, caret, "cd" the attributes of "ab"
    // win, since the loop overwrites the earlier choice and its last match is the closest.
    QTextCharFormat typing = block.charFormat();
    if (!atEnd && isText(after))
        typing = after;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() >= position)
            break;
        if (isText(fragment.charFormat()))
            typing = fragment.charFormat();
    }
    // What was chosen at the caret since it came there stays chosen.
    const QMap<int, QVariant> chosen = current.properties();
    // A property counts as chosen when its value differs from the sign's. If the sign is 12 pt and
    // the caret was since set to 14 pt, 14 is carried over, while the sign's font family, being
    // equal, is left behind.
    for (auto p = chosen.cbegin(); p != chosen.cend(); ++p) {
        if (p.key() != insertedSign && sign.property(p.key()) != p.value())
            typing.setProperty(p.key(), p.value());
    }
    // The paragraph's format was taken without a check for the mark; with it, typed text would
    // itself pass for a sign.
    typing.clearProperty(insertedSign);
    return typing;
}

void insert(QTextCursor& caret, int code, const QString& fontName, int charset, int size)
{
    // Taken before insertText, which replaces the selection and changes the caret's format.
    const QTextCharFormat before =
        caret.hasSelection() ? CurrText::format(caret) : caret.charFormat();
    QTextCharFormat format = before;
    format.merge(characterFormat(fontName, charset, size));
    format.setProperty(insertedSign, true);
    caret.insertText(QString(character(code, fontName, charset)), format);
    // The sign's font is for the sign alone: text typed after it goes on in
    // the attributes the text had, or Symbol's codes would turn it into Greek.
    caret.setCharFormat(before);
}

} // namespace SymbolTable

namespace PictureInsert {

namespace {

using RichText::PictureKind;

QByteArray readAll(const QString& path)
{
    return ReadFile::whole(path);
}

[[noreturn]] void notAPicture(const QString& path)
{
    throw FileError(EditorTexts::pictureUnreadable.arg(QDir::toNativeSeparators(path),
                                                       EditorTexts::pictureNotAPicture));
}

// Twips from pixels at 96 dpi.
int twips(double pixels)
{
    // An inch has 1440 twips, so a pixel makes 15 and a width of 100 pixels becomes 1500.
    return qRound(pixels * RichText::twipsPerPixel);
}

RtfPicture metafilePicture(const QByteArray& bytes, Metafile::Kind kind)
{
    RtfPicture picture;
    const QSize size = Metafile::naturalSize(bytes, kind);
    // A small trial rendering shows that the data can really be drawn; a valid size alone does not
    // prove it. On failure the picture goes back with its kind unset, which insertFromFile
    // refuses.
    if (!size.isValid() || Metafile::render(bytes, kind, QSize(32, 32)).isNull())
        return picture;
    picture.kind = kind == Metafile::Kind::Wmf ? PictureKind::Wmf : PictureKind::Emf;
    picture.data = bytes;
    // A picture in RTF is the metafile itself: a placeable header's size
    // moves into the picture's shown size.
    static constexpr quint32 placeableKey = 0x9AC6CDD7u;
    // The size test comes first so that the four key bytes exist and something remains after the
    // 22-byte header is cut. The natural size was already measured on the complete bytes.
    if (kind == Metafile::Kind::Wmf && bytes.size() > 22 &&
        qFromLittleEndian<quint32>(bytes.constData()) == placeableKey)
        picture.data = bytes.mid(22);
    picture.goalw = twips(size.width());
    picture.goalh = twips(size.height());
    return picture;
}

RtfPicture rasterPicture(const QByteArray& bytes)
{
    RtfPicture picture;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The content decides, so a PNG named .bmp is still handled as PNG.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    const QSize size = reader.size();
    if (format.isEmpty() || !size.isValid() || size.isEmpty())
        return picture;
    // PNG and JPEG bytes are stored as they came, without decoding and encoding again, so a JPEG
    // loses no quality.
    if (format == "png" || format == "jpeg" || format == "jpg") {
        picture.kind = format == "png" ? PictureKind::Png : PictureKind::Jpeg;
        picture.data = bytes;
    } else if (format == "bmp" && bytes.size() > 14) {
        // A DIB is the file without its 14-byte file header.
        picture.kind = PictureKind::Dib;
        picture.data = bytes.mid(14);
    } else {
        // GIF and icons have no place in RTF: they are kept as PNG.
        const QImage image = reader.read();
        if (image.isNull())
            return picture;
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        if (!image.save(&png, "PNG"))
            return picture;
        picture.kind = PictureKind::Png;
        picture.data = png.data();
    }
    picture.goalw = twips(size.width());
    picture.goalh = twips(size.height());
    return picture;
}

} // namespace

QStringList fileExtensions()
{
    // Loading does not consult this list; insertFromFile goes by the content alone.
    return {QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("wmf"),
            QStringLiteral("emf"), QStringLiteral("gif"), QStringLiteral("png"),
            QStringLiteral("jpg"), QStringLiteral("jpeg")};
}

void insertFromFile(QTextCursor& caret, const QString& path)
{
    const QByteArray bytes = readAll(path);
    RtfPicture picture;
    Metafile::Kind kind;
    // `kind` starts without a value and may be read only in the branch where detection succeeded.
    if (Metafile::detectKind(bytes, &kind))
        picture = metafilePicture(bytes, kind);
    else
        picture = rasterPicture(bytes);
    if (picture.kind == PictureKind::Unknown)
        notAPicture(path);

    QTextDocument& doc = *caret.document();
    RtfPictureMaker maker(doc);
    const QTextImageFormat format = maker.makeFormat(picture);
    // A format marked as a placeholder is refused here, ahead of insertImage, so the user gets an
    // error and the text stays without a substitute image.
    if (format.property(RichText::PicturePlaceholder).toBool())
        notAPicture(path);
    caret.insertImage(format);
}

} // namespace PictureInsert
