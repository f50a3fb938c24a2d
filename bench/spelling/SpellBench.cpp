// spell_bench [ROUNDS] [KEYS]
//
// The generated file of 7000 formatted questions the compiler benchmark
// uses, in the question editor (a window of 1000 x 700, offscreen):
// (a) opening it with spelling on against opening it with spelling off: the
//     file read into the editor, until the editor has drawn what it shows
//     and, with spelling on, the visible questions are checked. The rest of
//     the file is checked in idle time afterwards and is not part of the
//     figure. Goal: at most 1.2.
// (b) a key press typed into the file just opened (spelling on, its idle
//     check still going), from the key to the editor's drawing of it: the
//     95th percentile of KEYS presses against one frame of 16 ms. Goal: at
//     most 1. The same with spelling off is shown beside it.
// Each figure of (a) is the median of ROUNDS rounds (default 7), both sides
// back to back in every round after one round not counted.
#include "base/Prompts.h"
#include "editor/QuestionEdit.h"
#include "richtext/DocumentFile.h"
#include "spelling/SpellEditorHook.h"
#include "spelling/SpellService.h"
#include "support/PairTiming.h"
#include "support/QuestionFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>

namespace {

// The benchmark asks nothing.
class NoPrompts : public Prompts
{
public:
    void message(const QString&) override {}
    Answer question(const QString&, bool, Answer) override { return Answer::Cancel; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }
    QString saveFileName(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }
};

// Counts what the editor's view has drawn.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Editor
{
    QuestionEdit edit;
    SpellEditorHook* hook;
    PaintCounter counter;

    Editor(SpellService& service, NoPrompts& prompts)
        : hook(new SpellEditorHook(&edit, service, prompts, {}))
    {
        edit.resize(1000, 700);
        edit.show();
        edit.viewport()->installEventFilter(&counter);
    }

    void drain()
    {
        while (hook->highlighter()->pending())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // From the read to the drawing of what the editor shows, checked.
    double open(const QString& path)
    {
        QElapsedTimer timer;
        timer.start();
        DocumentFile::load(*edit.document(), path);
        counter.paints = 0;
        while (counter.paints == 0 || !hook->highlighter()->visibleChecked())
            QCoreApplication::processEvents();
        edit.viewport()->repaint();
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // Milliseconds of each key press, from the key to its drawing: the wall
    // time and the processor time, which a loaded machine disturbs less.
    struct Keys
    {
        std::vector<double> wall;
        std::vector<double> cpu;
    };
    Keys type(int keys)
    {
        QTextCursor c = edit.textCursor();
        c.setPosition(edit.document()->findBlockByNumber(5).position() + 20);
        edit.setTextCursor(c);
        edit.setFocus();
        const QString text = QStringLiteral("проверка орфографии ");
        Keys times;
        for (int i = 0; i < keys; ++i) {
            const QString ch = text.mid(i % text.size(), 1);
            const double cpu = PairTiming::cpuNowMs();
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
            QApplication::sendEvent(&edit, &press);
            QApplication::sendEvent(&edit, &release);
            QCoreApplication::processEvents();
            edit.viewport()->repaint();
            times.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            times.cpu.push_back(PairTiming::cpuNowMs() - cpu);
        }
        return times;
    }
};

double percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // The on/off choice of the benchmark's services stays out of the user's settings.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const int keys = argc > 2 ? std::max(20, atoi(argv[2])) : 200;

    const QString path = dir.filePath(QStringLiteral("questions.vop"));
    QuestionFile::write(path, 7000, 1);

    SpellService::Config config;
    config.personalPath = dir.filePath(QStringLiteral("words.txt"));
    config.loadInBackground = false;
    SpellService on(config);
    SpellService off(config);
    off.setEnabled(false);
    if (!on.active()) {
        std::fprintf(stderr, "no dictionaries: install hunspell-ru and hunspell-en-us\n");
        return 1;
    }
    NoPrompts prompts;
    Editor withSpelling(on, prompts);
    Editor without(off, prompts);

    withSpelling.open(path);
    withSpelling.drain();
    without.open(path);
    std::vector<double> onTimes, offTimes, ratios, onCpu, offCpu, cpuRatios;
    for (int r = 0; r < rounds; ++r) {
        double a = 0;
        double b = 0;
        const PairTiming::Cost x = PairTiming::costOf([&] { a = withSpelling.open(path); });
        withSpelling.drain();
        const PairTiming::Cost y = PairTiming::costOf([&] { b = without.open(path); });
        without.drain();
        onTimes.push_back(a);
        offTimes.push_back(b);
        ratios.push_back(a / b);
        onCpu.push_back(x.cpu);
        offCpu.push_back(y.cpu);
        cpuRatios.push_back(x.cpu / y.cpu);
    }
    std::printf("(a) open 7000 questions: spelling on %.1f ms, off %.1f ms; ratio on/off %.3f "
                "(goal <= 1.2)\n",
                PairTiming::median(onTimes), PairTiming::median(offTimes),
                PairTiming::median(ratios));
    std::printf("    processor time: spelling on %.1f ms, off %.1f ms; ratio on/off %.3f\n",
                PairTiming::median(onCpu), PairTiming::median(offCpu),
                PairTiming::median(cpuRatios));

    withSpelling.open(path);
    const bool sweeping = withSpelling.hook->highlighter()->pending();
    const Editor::Keys on95 = withSpelling.type(keys);
    without.open(path);
    const Editor::Keys off95 = without.type(keys);
    const double onP95 = percentile95(on95.wall);
    std::printf("(b) key press, 95th percentile of %d: spelling on %.2f ms%s, off %.2f ms; "
                "on / 16 ms frame %.3f (goal <= 1)\n",
                keys, onP95, sweeping ? " (idle check still going)" : "", percentile95(off95.wall),
                onP95 / 16.0);
    std::printf("    processor time, 95th percentile: spelling on %.2f ms, off %.2f ms; "
                "on / 16 ms frame %.3f\n",
                percentile95(on95.cpu), percentile95(off95.cpu), percentile95(on95.cpu) / 16.0);
    return 0;
}
