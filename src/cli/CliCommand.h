#pragma once

#include "base/Errors.h"

#include <QStringList>
#include <QTextStream>

// The command line was not understood: the tool prints the usage and ends
// with exit status 2 (a failure of the work itself is exit status 1).
class UsageError : public VarnoqError
{
public:
    using VarnoqError::VarnoqError;
};

struct CliStreams
{
    QTextStream& out;
    QTextStream& err;
};

// Runs `varnoqc args...` in-process (args without the program name).
int runVarnoqc(const QStringList& args, CliStreams io);

// Whether `varnoqc args...` works in the base folder of the settings (and so
// may have to make the personal one first): not with --base, not for the
// usage, not for a command that reads only the files it is given.
bool usesSettingsBase(const QStringList& args);

// Reads "--name value" pairs and flags from an argument list, in any order.
class CliArgs
{
public:
    explicit CliArgs(QStringList args) : m_args(std::move(args)) {}

    // Takes every "--name VALUE" (or "--name=VALUE"); throws UsageError when a value is missing.
    QStringList takeAll(const QString& name);
    // An option that may be given once: throws UsageError when it is given twice.
    std::optional<QString> take(const QString& name);
    bool takeFlag(const QString& name);
    // What is left: positional arguments. Throws UsageError on a leftover "--option".
    QStringList positional() const;

private:
    QStringList m_args;
};

// Each subsystem's commands; they throw UsageError or VarnoqError.
int runProjectCommand(const QStringList& args, CliStreams io);
int runOptionsCommand(const QStringList& args, CliStreams io);
int runBaseCommand(const QStringList& args, CliStreams io);
int runCompileCommand(const QStringList& args, CliStreams io);
int runRedrawCommand(const QStringList& args, CliStreams io);
int runQuestionsCommand(const QStringList& args, CliStreams io);
int runCountCommand(const QStringList& args, CliStreams io);
int runConvertCommand(const QStringList& args, CliStreams io);
int runTextCommand(const QStringList& args, CliStreams io);
int runPicturesCommand(const QStringList& args, CliStreams io);
int runPrintCommand(const QStringList& args, CliStreams io);
int runPagesCommand(const QStringList& args, CliStreams io);
int runFormulaCommand(const QStringList& args, CliStreams io);
int runFormulasCommand(const QStringList& args, CliStreams io);
int runSpellCommand(const QStringList& args, CliStreams io);
