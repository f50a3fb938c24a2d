// A fuzz target as a plain program: every seed file goes through the
// target's entry once, in the test build with its sanitizers, so a target
// that no longer builds or crashes on its own seeds fails the tests.
//
//   fuzz_NAME_seeds [--ext rtf,txt] PATH...
//
// PATH is a file or a folder searched recursively; --ext keeps only files
// with those extensions (any case). The empty input always runs first.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Only some targets set themselves up before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool wanted(const QString& path, const QStringList& extensions)
{
    return extensions.isEmpty() ||
           extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

int runOne(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    // A copy of its own, so that reads past the end are caught.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize && LLVMFuzzerInitialize(&argc, &argv) != 0)
        return 1;
    QStringList extensions;
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ext") == 0 && i + 1 < argc)
            extensions = QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts);
        else
            paths << QString::fromLocal8Bit(argv[i]);
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(""), 0);
    int runs = 1;
    int failures = 0;
    for (const QString& path : std::as_const(paths)) {
        const QFileInfo info(path);
        if (info.isFile()) {
            failures += runOne(path);
            ++runs;
        } else if (info.isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (!wanted(file, extensions))
                    continue;
                failures += runOne(file);
                ++runs;
            }
        } else {
            std::fprintf(stderr, "no such seed file or folder: %s\n", qPrintable(path));
            ++failures;
        }
    }
    std::printf("%d inputs\n", runs);
    return failures == 0 ? 0 : 1;
}
