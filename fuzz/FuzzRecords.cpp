// The project and options records on arbitrary bytes, in memory and through
// the file checks and readers the program uses on a ".zpj" or ".dat" file.

#include "base/DataFile.h"
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "project/ProjectRec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QTemporaryDir* folder()
{
    static QTemporaryDir dir;
    return &dir;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return folder()->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The decoders are only ever given a whole record; shorter input is padded.
    QByteArray project = bytes;
    if (project.size() < DataFile::projectRecSize)
        project.append(QByteArray(DataFile::projectRecSize - project.size(), '\0'));
    const ProjectRec rec = decodeProjectRec(project);
    try {
        encodeProjectRec(rec);
    } catch (const VarnoqError&) {
    }
    QByteArray options = bytes;
    if (options.size() < DataFile::optionsRecSize)
        options.append(QByteArray(DataFile::optionsRecSize - options.size(), '\0'));
    const OptionsRec opts = decodeOptionsRec(options);
    try {
        encodeOptionsRec(opts);
    } catch (const VarnoqError&) {
    }

    // As files: the raw bytes meet the recognition test, whole records (the
    // padded bytes, then repeated) the readers.
    const QString raw = folder()->filePath(QStringLiteral("raw.zpj"));
    const QString zpj = folder()->filePath(QStringLiteral("p.zpj"));
    const QString dat = folder()->filePath(QStringLiteral("Varnoq.dat"));
    writeFile(raw, bytes);
    DataFile::isValidDataFile(raw);
    const auto whole = [](QByteArray b, int recordSize) {
        b.truncate(b.size() - b.size() % recordSize);
        return b.isEmpty() ? QByteArray(recordSize, '\0') : b;
    };
    writeFile(zpj, whole(project, DataFile::projectRecSize));
    writeFile(dat, whole(options, DataFile::optionsRecSize));
    try {
        if (DataFile::isValidDataFile(zpj))
            readProject(zpj);
        if (DataFile::isValidDataFile(dat))
            readOptions(dat);
    } catch (const VarnoqError&) {
    }
    return 0;
}
