// The question splitter over a question file: every line's numbering and
// answer cut as `count`, `questions` and the compiler take them, and each
// question copied into a tickets document. A question's range always lies
// inside the document, and its text is as long as its range.
#include "base/Errors.h"
#include "compiler/QuestionReader.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

// Enough lines to meet every kind a small input can hold, few enough that
// one input stays fast.
constexpr int kMaxLines = 200;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Question files hold pictures and formulas, which draw text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument holder;
    holder.setUndoRedoEnabled(false);
    try {
        DocumentFile::read(holder, bytes, QStringLiteral("q.vop"));
    } catch (const VarnoqError&) {
        return 0;
    }
    ProjectRec project;
    const QTextCharFormat format =
        QuestionReader::questionFormat(holder, project, 0, QStringLiteral("Bold"));
    QTextDocument tickets;
    tickets.setUndoRedoEnabled(false);
    QTextCursor caret(&tickets);
    const int lines = qMin(Holder::lineCount(holder), kMaxLines);
    const int end = holder.characterCount();
    for (int line = 0; line < lines; ++line) {
        for (const bool cut : {false, true}) {
            const QuestionReader::Range range = QuestionReader::questionRange(holder, line, cut);
            if (range.from < 0 || range.to < range.from || range.to > end)
                __builtin_trap();
            const QString text = QuestionReader::questionText(holder, line, cut);
            if (text.size() != range.to - range.from)
                __builtin_trap();
            QuestionReader::loadResToRed(holder, line, cut, caret,
                                         cut ? format : QTextCharFormat());
            caret.insertBlock();
        }
    }
    return 0;
}
