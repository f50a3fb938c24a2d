#include "base/Errors.h"
#include "base/ReadFile.h"
#include "base/SaveFile.h"
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"
#include "formula/FormulaLayout.h"
#include "formula/FormulaPicture.h"
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"
#include "richtext/DocumentFile.h"
#include "richtext/RichTextFormat.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

namespace {

qreal formulaSize(CliArgs& args)
{
    const auto value = args.take(QStringLiteral("size"));
    if (!value)
        return 12;
    bool ok = false;
    const double size = value->toDouble(&ok);
    if (!ok || size < 4 || size > 144)
        throw UsageError(CliTexts::badFormulaSize.arg(*value));
    return size;
}

} // namespace

// varnoqc formula 'LINEAR' --out F.rtf [--png F.png] [--size PT]
int runFormulaCommand(const QStringList& args, CliStreams io)
{
    CliArgs parsed(args);
    const auto out = parsed.take(QStringLiteral("out"));
    const auto png = parsed.take(QStringLiteral("png"));
    const qreal size = formulaSize(parsed);
    const QStringList rest = parsed.positional();
    if (rest.size() != 1 || !out)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("formula")));
    const auto result = LinearNotation::parse(rest.first());
    if (!result.ok())
        throw VarnoqError(result.error);
    saveBytes(*out, FormulaPicture::singleFormulaDocument(result.formula, size));
    if (png) {
        // The drawing at twice the screen's pixels of the text size.
        const QImage image = renderFormula(result.formula, size * 96.0 / 72.0, 2.0);
        // Encoded first, so that a failed write is the save routine's to report.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw VarnoqError(CliTexts::pngNotWritten.arg(*png));
        saveBytes(*png, bytes);
    }
    Q_UNUSED(io);
    return 0;
}

// varnoqc formulas FILE: each Office Math formula as linear text, one a line.
int runFormulasCommand(const QStringList& args, CliStreams io)
{
    const QStringList paths = CliArgs(args).positional();
    if (paths.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("formulas")));
    const QString path = paths.first();
    if (!QFileInfo::exists(path))
        throw VarnoqError(CliTexts::noSuchFile.arg(path));
    const QByteArray rtf = ReadFile::whole(path);
    // Every formula is read in the code pages of the fonts its text is in,
    // as the document reader keeps them with the formula.
    QTextDocument doc;
    DocumentFile::read(doc, rtf, path);
    std::vector<QByteArray> groups;
    QHash<QByteArray, OmathReader::Codepages> codepages;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QByteArray group = RichText::officeMathGroup(format);
            if (group.isEmpty())
                continue;
            codepages.insert(group, OmathReader::codepagesOf(
                                        format.property(RichText::ObjectCodepages).toByteArray()));
            // Equal formulas side by side share one fragment.
            for (int i = 0; i < it.fragment().length(); ++i)
                groups.push_back(group);
        }
    }
    // An RTF file's formulas are its groups, those the document keeps as
    // bytes (in a header, say) too.
    const int codepage = OmathReader::documentCodepage(rtf);
    if (!DocumentFile::isDocxPath(path) && !DocumentFile::isOdtPath(path))
        groups = OmathReader::findGroups(rtf);
    int number = 0;
    for (const QByteArray& group : groups) {
        ++number;
        const auto known = codepages.constFind(group);
        const Math::Formula formula = known != codepages.constEnd()
                                          ? OmathReader::read(group, *known)
                                          : OmathReader::read(group, codepage);
        if (!formula.verbatim.isEmpty()) {
            io.err << CliTexts::formulaKeptWhole.arg(path).arg(number) << '\n';
            io.out << '\n';
            continue;
        }
        io.out << LinearNotation::write(formula) << '\n';
    }
    io.out.flush();
    io.err.flush();
    return 0;
}
