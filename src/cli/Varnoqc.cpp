/*
 * Picks the command named by the first argument, runs it with the remaining ones and turns its
 * outcome into an exit status. Commands report refusals by throwing, and runVarnoqc is where
 * UsageError and VarnoqError become messages on io.err. A separate query tells from the arguments
 * alone whether a command depends on the default settings folder.
 */
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"

#include <functional>

namespace {

struct Command
{
    const char* name;
    std::function<int(const QStringList&, CliStreams)> run;
};

const Command kCommands[] = {
    {"project", runProjectCommand},
    {"options", runOptionsCommand},
    {"base", runBaseCommand},
    {"compile", runCompileCommand},
    {"redraw", runRedrawCommand},
    {"questions", runQuestionsCommand},
    {"count", runCountCommand},
    {"convert", runConvertCommand},
    {"text", runTextCommand},
    {"pictures", runPicturesCommand},
    {"print", runPrintCommand},
    {"pages", runPagesCommand},
    {"formula", runFormulaCommand},
    {"formulas", runFormulasCommand},
    {"spell", runSpellCommand},
};

} // namespace

// Asking for help or naming a --base makes the answer false for any command, wherever the option
// stands.
bool usesSettingsBase(const QStringList& args)
{
    if (args.isEmpty() || args.first() == QLatin1String("-h") ||
        args.first() == QLatin1String("help"))
        return false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("--base") ||
            arg.startsWith(QLatin1String("--base=")))
            return false;
    }
    const QString& command = args.first();
    // value() gives an empty string for an index past the end, so short argument lists need no
    // test here. For "convert in.rtf out.PDF" index 2 is the target, and its suffix matches in
    // either case.
    if (command == QLatin1String("project"))
        return args.value(1) == QLatin1String("new"); // the template of a new project
    if (command == QLatin1String("convert"))          // a PDF takes the sheet settings of the base
        return args.value(2).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    for (const char* name : {"base", "compile", "redraw", "print", "pages"})
        if (command == QLatin1String(name))
            return true;
    return false;
}

int runVarnoqc(const QStringList& args, CliStreams io)
{
    try {
        // The empty message makes the handler below print the usage alone.
        if (args.isEmpty())
            throw UsageError(QString());
        // Asked for, the usage is the answer, not a refusal.
        if (args.contains(QLatin1String("--help")) || args.first() == QLatin1String("-h") ||
            args.first() == QLatin1String("help")) {
            io.out << CliTexts::usage;
            io.out.flush();
            return 0;
        }
        for (const Command& command : kCommands) {
            if (args.first() == QLatin1String(command.name))
                return command.run(args.mid(1), io);
        }
        throw UsageError(CliTexts::unknownCommand.arg(args.first()));
    } catch (const UsageError& e) {
        // Status 2 marks a wrong command line and comes with the usage text; a VarnoqError gives 1
        // and its message only. Exceptions of other types are not caught here.
        if (!e.message().isEmpty())
            io.err << e.message() << '\n';
        io.err << CliTexts::usage;
        io.err.flush();
        return 2;
    } catch (const VarnoqError& e) {
        io.err << e.message() << '\n';
        io.err.flush();
        return 1;
    }
}
