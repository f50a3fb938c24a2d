/*
 * Static helpers that start a command-line tool, wait for it and pick values out of its text
 * output. The page helpers go through run(), which turns a failure into an empty string;
 * pageCount() then gives -1 and pageSize() an invalid size, so a test's comparison fails on them.
 * No state is kept between calls.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QtTest>

// Reads a PDF back with poppler's tools: the page count, and each page's text.
struct PdfProbe
{
    // A tool that cannot start, runs past 60 seconds or exits with a nonzero code gives a null
    // string and a warning with its error output. Callers cannot tell that from a tool that
    // printed nothing.
    static QString run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning("%s failed: %s", qPrintable(program),
                     process.readAllStandardError().constData());
            return QString();
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static int pageCount(const QString& pdf)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        for (const QString& line : info.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Pages:")))
                return line.mid(6).trimmed().toInt();
        }
        return -1;
    }

    // "W x H" in points of page `page` (1-based).
    static QSizeF pageSize(const QString& pdf, int page)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"),
                                                             QString::number(page),
                                                             QStringLiteral("-l"),
                                                             QString::number(page), pdf});
        for (const QString& line : info.split(QLatin1Char('\n'))) {
            // "File size: 1234 bytes" matches too, but leaves two parts and is passed over. "Page
            // 1 size: 841.89 x 595.28 pts" gives parts 0 and 2 as width and height.
            if (line.contains(QLatin1String("size:"))) {
                const QStringList parts = line.section(QLatin1Char(':'), 1).simplified().split(
                    QLatin1Char(' '));
                if (parts.size() >= 3)
                    return QSizeF(parts[0].toDouble(), parts[2].toDouble());
            }
        }
        return QSizeF();
    }

    static QString pageText(const QString& pdf, int page)
    {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), pdf, QStringLiteral("-")});
    }

    // Words of a page with their boxes, as pdftotext -bbox gives them.
    static QString pageWords(const QString& pdf, int page)
    {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    }
};
