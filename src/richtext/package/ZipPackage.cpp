#include "richtext/package/ZipPackage.h"

#include "richtext/package/PackageError.h"
#include "richtext/package/PackageTexts.h"

#include <QBuffer>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20);
}

// Parts are looked up by name and never written to disk under it, but a name
// that climbs out of the archive or is absolute is no part of a document
// and marks a crafted file.
bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u'\0'))
        return false;
    if (name.size() > 1 && name.at(1) == u':')
        return false;
    const QStringList steps = name.split(u'/');
    for (const QString& step : steps) {
        if (step == QLatin1String(".."))
            return false;
    }
    return true;
}

// The archives we write say they were made on Unix (zip's host system 3),
// where the upper half of a part's external attributes is its file mode: a
// plain file readable by all and writable by its owner, as an unpacked
// package's files should be.
constexpr uint kMadeOnUnix = 3;
constexpr quint32 kPlainFileMode = 0100644;

} // namespace

struct ZipPackage::Zip
{
    QBuffer buffer;
    QuaZip zip;
    Zip() : zip(&buffer) {}
};

bool ZipPackage::looksLikeZip(const QByteArray& bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

ZipPackage::ZipPackage(const QByteArray& bytes, const QString& path)
    : m_path(path), m_bytes(bytes), m_zip(std::make_unique<Zip>())
{
    if (!looksLikeZip(bytes))
        throw PackageError(path, PackageTexts::notZip);
    m_zip->buffer.setData(m_bytes);
    m_zip->buffer.open(QIODevice::ReadOnly);
    m_zip->zip.setUtf8Enabled(true);
    if (!m_zip->zip.open(QuaZip::mdUnzip))
        throw PackageError(path, PackageTexts::notZip);
    if (m_zip->zip.getEntriesCount() > maxEntries)
        throw PackageError(path, PackageTexts::tooManyEntries.arg(maxEntries));
    for (bool more = m_zip->zip.goToFirstFile(); more; more = m_zip->zip.goToNextFile()) {
        const QString name = m_zip->zip.getCurrentFileName();
        if (!isSafeName(name))
            throw PackageError(path, PackageTexts::badEntryName.arg(name));
        if (m_names.size() >= maxEntries)
            throw PackageError(path, PackageTexts::tooManyEntries.arg(maxEntries));
        // Names are looked up without regard to case, so two that differ
        // only in it would leave the part read up to the archive's order.
        const QString lower = name.toLower();
        if (const auto it = m_byLowerName.constFind(lower); it != m_byLowerName.constEnd())
            throw PackageError(path, PackageTexts::sameEntryName.arg(*it, name));
        m_names.append(name);
        m_byLowerName.insert(lower, name);
    }
    if (m_zip->zip.getZipError() != UNZ_OK && m_zip->zip.getZipError() != UNZ_END_OF_LIST_OF_FILE)
        throw PackageError(path, PackageTexts::notZip);
}

ZipPackage::~ZipPackage() = default;

QString ZipPackage::actualName(const QString& name) const
{
    return m_byLowerName.value(name.toLower());
}

bool ZipPackage::contains(const QString& name) const
{
    return m_byLowerName.contains(name.toLower());
}

QByteArray ZipPackage::readIfPresent(const QString& name)
{
    return contains(name) ? read(name) : QByteArray();
}

QByteArray ZipPackage::read(const QString& name)
{
    const QString actual = actualName(name);
    if (actual.isEmpty())
        throw PackageError(m_path, PackageTexts::missingPart.arg(name));
    if (!m_zip->zip.setCurrentFile(actual, QuaZip::csSensitive))
        throw PackageError(m_path, PackageTexts::entryDamaged.arg(actual));
    QuaZipFile file(&m_zip->zip);
    if (!file.open(QIODevice::ReadOnly))
        throw PackageError(m_path, PackageTexts::entryDamaged.arg(actual));
    // The header's size is a claim: the limit holds for what really comes out.
    const qint64 limit = qMin(maxEntryBytes, maxTotalBytes - m_inflated);
    // Room for what the header claims (within the limit) is made at once and
    // the part inflated straight into it; a false claim only costs growing.
    QByteArray data;
    data.reserve(qsizetype(qBound<qint64>(0, file.usize(), limit)) + 1);
    constexpr qint64 chunk = 65536;
    for (;;) {
        const qsizetype had = data.size();
        // Up to the room made, so that a true claim never moves the data.
        const qint64 want =
            data.capacity() > had ? qMin<qint64>(chunk, data.capacity() - had) : chunk;
        data.resize(had + want);
        const qint64 got = file.read(data.data() + had, want);
        data.resize(had + qMax<qint64>(got, 0));
        if (got < 0)
            throw PackageError(m_path, PackageTexts::entryDamaged.arg(actual));
        if (got == 0)
            break;
        if (data.size() > limit) {
            if (limit < maxEntryBytes)
                throw PackageError(m_path, PackageTexts::packageTooLarge.arg(megabytes(maxTotalBytes)));
            throw PackageError(m_path, PackageTexts::entryTooLarge.arg(actual, megabytes(maxEntryBytes)));
        }
    }
    file.close();
    // The checksum is compared on closing.
    if (file.getZipError() != UNZ_OK)
        throw PackageError(m_path, PackageTexts::entryDamaged.arg(actual));
    m_inflated += data.size();
    return data;
}

ZipPackage::RawPart ZipPackage::readRaw(const QString& name)
{
    const QString actual = actualName(name);
    if (actual.isEmpty() || !m_zip->zip.setCurrentFile(actual, QuaZip::csSensitive))
        throw PackageError(m_path, PackageTexts::missingPart.arg(name));
    QuaZipFileInfo64 info;
    m_zip->zip.getCurrentFileInfo(&info);
    QuaZipFile file(&m_zip->zip);
    RawPart part;
    if (!file.open(QIODevice::ReadOnly, &part.method, &part.level, true))
        throw PackageError(m_path, PackageTexts::entryDamaged.arg(actual));
    part.data = file.readAll();
    file.close();
    if (qint64(part.data.size()) != qint64(info.compressedSize))
        throw PackageError(m_path, PackageTexts::entryDamaged.arg(actual));
    part.name = actual;
    part.crc = info.crc;
    part.size = qint64(info.uncompressedSize);
    part.dateTime = info.dateTime;
    part.externalAttr = info.externalAttr;
    return part;
}

struct ZipWriter::Zip
{
    QBuffer buffer;
    QuaZip zip;
    Zip() : zip(&buffer) {}
};

ZipWriter::ZipWriter() : m_zip(std::make_unique<Zip>())
{
    m_zip->buffer.open(QIODevice::ReadWrite);
    m_zip->zip.setUtf8Enabled(true);
    m_zip->zip.setOsCode(kMadeOnUnix);
    m_zip->zip.open(QuaZip::mdCreate);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::add(const QString& name, const QByteArray& data, bool stored)
{
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    info.externalAttr = kPlainFileMode << 16;
    QuaZipFile file(&m_zip->zip);
    file.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? 0 : Z_DEFLATED,
              stored ? 0 : Z_DEFAULT_COMPRESSION);
    file.write(data);
    file.close();
}

void ZipWriter::addRaw(const ZipPackage::RawPart& part)
{
    QuaZipNewInfo info(part.name);
    info.dateTime = part.dateTime;
    info.uncompressedSize = ulong(part.size);
    // A part from an archive made elsewhere carries no mode: it gets ours,
    // beside the attributes it has.
    info.externalAttr = (part.externalAttr >> 16) != 0 ? part.externalAttr
                                                       : part.externalAttr | kPlainFileMode << 16;
    QuaZipFile file(&m_zip->zip);
    file.open(QIODevice::WriteOnly, info, nullptr, part.crc, part.method, part.level, true);
    file.write(part.data);
    file.close();
}

QByteArray ZipWriter::finish()
{
    m_zip->zip.close();
    return m_zip->buffer.data();
}
