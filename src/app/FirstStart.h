#pragma once

#include <QString>

// An installed program finds no base folder next to its executable: the demo
// base folder sits read-only under /usr/share/varnoq. Its first start for a
// user who has no base folder configured makes one at ~/Varnoq from the demo
// and records it as the install folder, so that every later start, of the
// window or of varnoqc, works there.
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
Result prepare(const QString& executableDir, const QString& homeDir);
// The same for the running program and the user's home.
Result prepare();

} // namespace FirstStart
