// The linear notation on arbitrary text: parsed, and when it parses, written as
// Office Math and as linear text again (which must parse into the same
// elements) and laid out.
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
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = LinearNotation::parse(text);
    if (!parsed.ok()) {
        if (parsed.position < 0 || parsed.position > text.size())
            std::abort(); // an error names a place inside the text
        return 0;
    }
    const Math::Formula read = OmathReader::read(OmathWriter::write(parsed.formula));
    if (read.lines != parsed.formula.lines)
        std::abort();
    const auto again = LinearNotation::parse(LinearNotation::write(parsed.formula));
    if (!again.ok() ||
        Math::describe(again.formula, true) != Math::describe(parsed.formula, true))
        std::abort();
    const FormulaLayout layout(parsed.formula, 16);
    (void)layout.width();
    return 0;
}
