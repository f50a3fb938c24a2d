/*
 * Runs LibreOffice on a private copy of the document and copies the result to the target once it
 * has been checked. Input, profile and output share one temporary folder, so a failed or cancelled
 * run leaves the target untouched. The process is polled from the calling thread while a progress
 * dialog offers cancelling, and each failure leaves as an exception.
 */
#include "app/DocConverter.h"

#include "app/MainWindowTexts.h"
#include "base/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace T = MainWindowTexts;

namespace DocConverter {

namespace {

// A document LibreOffice has not finished in this time is not coming.
constexpr int patienceMs = 180 * 1000;

} // namespace

QString program()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

void convert(const QString& from, const QString& to, QWidget* parent)
{
    const QString shown = QDir::toNativeSeparators(from);
    const QString soffice = program();
    // Removed with its contents on leaving the function, by exception too. It is declared before
    // the process, so it is destroyed after it.
    QTemporaryDir work;
    if (soffice.isEmpty() || !work.isValid())
        throw VarnoqError(T::conversionFailed.arg(shown, T::conversionNotStarted));
    // A copy under a plain name: LibreOffice names its output after its input.
    const QString input = work.filePath(QStringLiteral("in.doc"));
    if (!QFile::copy(from, input))
        throw FileError::cannotRead(from, QString());

    QProcess office;
    // Puts error output into the same stream, so that readAll() below can report it.
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(soffice,
                 {QStringLiteral("-env:UserInstallation=") +
                      QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("--convert-to"), QStringLiteral("docx"),
                  QStringLiteral("--outdir"), work.path(), input});
    if (!office.waitForStarted())
        throw VarnoqError(T::conversionFailed.arg(shown, T::conversionNotStarted));

    // A range of 0 to 0 shows a busy bar, as there is no measure of progress.
    QProgressDialog progress(T::conversionProgress.arg(QFileInfo(from).fileName()),
                             T::conversionCancel, 0, 0, parent);
    progress.setWindowTitle(T::conversionTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    QElapsedTimer clock;
    clock.start();
    // Waiting blocks the event loop, so it is done in slices of 100 ms, with events handled in
    // between to repaint the dialog and notice a cancel.
    while (!office.waitForFinished(100)) {
        QCoreApplication::processEvents();
        if (progress.wasCanceled() || clock.elapsed() > patienceMs) {
            office.kill();
            office.waitForFinished();
            // Asked before the time limit is reported, so a user's cancel is an abort even if the
            // time ran out as well.
            if (progress.wasCanceled())
                throw AbortError();
            throw VarnoqError(T::conversionFailed.arg(shown, T::conversionTooLong));
        }
    }
    progress.close();

    const QString made = work.filePath(QStringLiteral("in.docx"));
    // A zero exit code alone is not enough: the output file must exist too. Otherwise the
    // program's own words become the reason, or a stock text if it said nothing.
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 ||
        !QFileInfo(made).isFile()) {
        const QString said = QString::fromLocal8Bit(office.readAll()).trimmed();
        throw VarnoqError(
            T::conversionFailed.arg(shown, said.isEmpty() ? T::conversionNoResult : said));
    }
    // QFile::copy writes no file that is already there.
    if (!QFile::copy(made, to))
        throw FileError::cannotWrite(to,
                                     QFileInfo::exists(to) ? T::conversionTargetTaken : QString());
}

} // namespace DocConverter
