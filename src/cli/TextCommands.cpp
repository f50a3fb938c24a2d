/*
 * Prints what a document holds, either its text or a list of its pictures. Both commands take
 * exactly one path, load it into a local QTextDocument and write to io.out; wrong arguments and
 * missing files leave as exceptions before anything is printed.
 */
#include "base/Errors.h"
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"
#include "richtext/DocumentFile.h"
#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {

// The command name is used only in the message for a wrong number of paths.
QString onePath(const QStringList& args, const char* command)
{
    const QStringList paths = CliArgs(args).positional();
    if (paths.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QLatin1String(command)));
    return paths.first();
}

void loadDocument(const QString& path, QTextDocument& doc)
{
    if (!QFileInfo::exists(path))
        throw VarnoqError(CliTexts::noSuchFile.arg(path));
    DocumentFile::load(doc, path);
}

const char* kindName(int kind)
{
    // The number comes from a property of the picture's format, so it need not match an
    // enumerator; values outside the list leave the switch and give "unknown" too.
    switch (RichText::PictureKind(kind)) {
    case RichText::PictureKind::Png:
        return "png";
    case RichText::PictureKind::Jpeg:
        return "jpeg";
    case RichText::PictureKind::Wmf:
        return "wmf";
    case RichText::PictureKind::Emf:
        return "emf";
    case RichText::PictureKind::Dib:
        return "dib";
    case RichText::PictureKind::Bitmap:
        return "bitmap";
    case RichText::PictureKind::Unknown:
        break;
    }
    return "unknown";
}

} // namespace

int runTextCommand(const QStringList& args, CliStreams io)
{
    QTextDocument doc;
    loadDocument(onePath(args, "text"), doc);
    // List items with their labels, as a word processor's text export shows them.
    io.out << ListLabel::labelledText(doc) << '\n';
    io.out.flush();
    return 0;
}

int runPicturesCommand(const QStringList& args, CliStreams io)
{
    QTextDocument doc;
    loadDocument(onePath(args, "pictures"), doc);
    int count = 0;
    int shown = 0;
    // Pictures are characters with an image format, so finding them takes a walk over the
    // fragments of every block. Going by next() also reaches the blocks inside table cells.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            // The property reads as false when it is absent, so a picture counts as shown unless
            // it is marked as a placeholder.
            const bool ok = !image.boolProperty(RichText::PicturePlaceholder);
            // A fragment of several equal pictures holds one character for each.
            for (int i = 0; i < fragment.length(); ++i) {
                ++count;
                // The bool adds 1 or 0, so shown never exceeds count.
                shown += ok;
                // The presence of the property, not its content, separates an embedded object from
                // a plain picture.
                if (image.hasProperty(RichText::ObjectRtf))
                    io.out << "object " << image.stringProperty(RichText::ObjectClass) << ' ';
                else
                    io.out << "picture ";
                // Sizes are rounded to whole numbers, giving lines such as "picture png 120x80
                // yes"; an object has its class in front of the kind.
                io.out << kindName(image.intProperty(RichText::OriginalPictureKind)) << ' '
                       << qRound(image.width()) << 'x' << qRound(image.height()) << ' '
                       << (ok ? "yes" : "no") << '\n';
            }
        }
    }
    io.out << CliTexts::picturesSummary.arg(count).arg(shown) << '\n';
    io.out.flush();
    return 0;
}
