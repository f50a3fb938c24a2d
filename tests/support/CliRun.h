#pragma once

#include "cli/CliCommand.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What one in-process run of the command-line tool printed and returned.
struct CliRun
{
    int status;
    QString out;
    QString err;
};

inline CliRun varnoqc(const QStringList& args)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = runVarnoqc(args, CliStreams{outStream, errStream});
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}
