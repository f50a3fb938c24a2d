#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

// A .docx or .odt file: a ZIP archive of named parts. Nothing the archive says
// about itself is trusted: part names are checked when it is opened, and a
// part is inflated only up to a limit, whatever size its header claims, so a
// zip bomb or a damaged archive ends in a PackageError naming the file.
class ZipPackage
{
public:
    static constexpr int maxEntries = 10000;
    static constexpr qint64 maxEntryBytes = qint64(128) << 20;
    static constexpr qint64 maxTotalBytes = qint64(512) << 20;

    // The bytes begin as every ZIP archive does.
    static bool looksLikeZip(const QByteArray& bytes);

    // `path` names the file in messages. Throws PackageError when the bytes
    // are no archive, hold too many parts or a part named outside the archive.
    ZipPackage(const QByteArray& bytes, const QString& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    const QString& path() const { return m_path; }
    // Part names in archive order, as the archive spells them.
    const QStringList& names() const { return m_names; }
    // Part names are compared without regard to case, as packages define them.
    bool contains(const QString& name) const;
    // The part inflated. Throws PackageError when it is missing, inflates past
    // the limits or is damaged.
    QByteArray read(const QString& name);
    // The same, or an empty array when the part is missing.
    QByteArray readIfPresent(const QString& name);

    // A part as it is stored (still compressed), to be written back unchanged.
    struct RawPart
    {
        QString name;
        QByteArray data;
        int method = 0;
        int level = 0;
        quint32 crc = 0;
        qint64 size = 0; // inflated
        QDateTime dateTime;
        quint32 externalAttr = 0;
    };
    RawPart readRaw(const QString& name);

private:
    QString actualName(const QString& name) const;

    struct Zip;
    QString m_path;
    QByteArray m_bytes;
    std::unique_ptr<Zip> m_zip;
    QStringList m_names;
    QHash<QString, QString> m_byLowerName;
    qint64 m_inflated = 0;
};

// Writes a new archive into memory; finish() gives its bytes. Names are
// written as UTF-8.
class ZipWriter
{
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `stored` leaves the part uncompressed (an OpenDocument's "mimetype").
    void add(const QString& name, const QByteArray& data, bool stored = false);
    // A part exactly as another archive stored it.
    void addRaw(const ZipPackage::RawPart& part);
    QByteArray finish();

private:
    struct Zip;
    std::unique_ptr<Zip> m_zip;
};
