// Office Math groups on arbitrary bytes: found in a document, read into the
// model, written back (the written group must read into the same model), listed
// as linear text and laid out.
#include "formula/FormulaLayout.h"
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"
#include "formula/OmathWriter.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // The bytes as a document holding formulas, and as one formula group.
    for (const QByteArray& group : OmathReader::findGroups(bytes)) {
        const Math::Formula inner = OmathReader::read(group);
        if (OmathReader::read(OmathWriter::write(inner)).lines != inner.lines)
            std::abort();
        LinearNotation::write(inner);
        const FormulaLayout layout(inner, 16);
        (void)layout.width();
    }
    // Read as a document keeps it: in the code page of the font where it
    // begins, switching with the fonts inside.
    const int codepage = OmathReader::documentCodepage(bytes);
    const Math::Formula formula =
        OmathReader::read(bytes, OmathReader::Codepages{1251, codepage, {{1, 1253}, {34, 1251}}});
    const QByteArray written = OmathWriter::write(formula);
    if (formula.verbatim.isEmpty() && !formula.lines.empty()) {
        const Math::Formula again = OmathReader::read(written);
        if (!again.verbatim.isEmpty() || again.lines != formula.lines)
            std::abort(); // a written formula must read back as it was
    }
    // The linear text of a formula read must read again, as the formula
    // dialog shows it for editing: only size caps may stop it.
    const QString linear = LinearNotation::write(formula);
    if (formula.verbatim.isEmpty() && !linear.trimmed().isEmpty()) {
        const auto parsed = LinearNotation::parse(linear);
        if (!parsed.ok() && !parsed.error.contains(QStringLiteral("вложенность")) &&
            linear.size() <= LinearNotation::maxLength)
            std::abort();
    }
    const FormulaLayout layout(formula, 16);
    (void)layout.width();
    return 0;
}
