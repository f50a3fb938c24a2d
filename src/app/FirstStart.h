#pragma once

#include <QString>

class Prompts;

// An installed program finds no base folder next to its executable: the demo
// base folder sits read-only under /usr/share/varnoq. Its first start for a
// user who has no base folder configured makes one at ~/Varnoq from the demo
// and records it as the install folder, so that every later start, of the
// window or of varnoqc, works there. A recorded folder that has gone since
// (deleted, or the package removed and installed again while the settings
// stayed) is noticed and made again from the demo.
namespace FirstStart {

struct Result
{
    QString baseDir; // ends with '/'; empty when nothing was done
    bool created = false;
    // What to tell the user, once; empty when there is nothing to tell.
    QString message;
};

// The demo base folder of an installed program: ../share/varnoq/demo from the
// executable's folder; empty when there is none (a build folder).
QString demoDir(const QString& executableDir);

// Does the above when no install folder is configured and a demo is there.
// A ~/Varnoq that exists already is used as it is.
// A recorded folder that is missing: with prompts, the user is asked whether
// to make it again from the demo; without (the command line), the personal
// folder ~/Varnoq is made again and the user told, while any other folder (a
// shared one whose share may only be unmounted) is only reported.
Result prepare(const QString& executableDir, const QString& homeDir, Prompts* prompts = nullptr);
// The same for the running program and the user's home.
Result prepare(Prompts* prompts = nullptr);

} // namespace FirstStart
