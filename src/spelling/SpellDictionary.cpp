#include "spelling/SpellDictionary.h"

#include <QDir>
#include <QFileInfo>

#include <hunspell.hxx>

namespace {

// Hunspell stops judging at this length (in bytes of its encoding) and
// calls the word wrong; nobody types such a word, so it is left alone.
constexpr size_t longestWord = 100;

QString pathIn(const QString& folder, const QString& name, const char* extension)
{
    return QDir(folder).filePath(name + QLatin1String(extension));
}

} // namespace

bool SpellDictionary::exists(const QString& name, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (QFileInfo(pathIn(folder, name, ".aff")).isFile() &&
            QFileInfo(pathIn(folder, name, ".dic")).isFile())
            return true;
    }
    return false;
}

std::unique_ptr<SpellDictionary> SpellDictionary::open(const QString& name,
                                                       const QStringList& folders)
{
    // A name is a file name in the folder, never a path out of it.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return nullptr;
    for (const QString& folder : folders) {
        const QString aff = pathIn(folder, name, ".aff");
        const QString dic = pathIn(folder, name, ".dic");
        if (QFileInfo(aff).isFile() && QFileInfo(dic).isFile())
            return std::unique_ptr<SpellDictionary>(new SpellDictionary(name, aff, dic));
    }
    return nullptr;
}

SpellDictionary::SpellDictionary(const QString& name, const QString& aff, const QString& dic)
    : m_name(name), m_hunspell(std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                          QFile::encodeName(dic).constData()))
{
    const QByteArray encoding = QByteArray::fromStdString(m_hunspell->get_dict_encoding());
    m_utf8 = encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
    if (!m_utf8) {
        m_encoder = QStringEncoder(encoding.constData());
        m_decoder = QStringDecoder(encoding.constData());
        // A dictionary in an encoding nobody knows is read as its bytes say.
        if (!m_encoder.isValid() || !m_decoder.isValid())
            m_utf8 = true;
    }
}

SpellDictionary::~SpellDictionary() = default;

std::string SpellDictionary::encode(const QString& word) const
{
    if (m_utf8)
        return word.toStdString();
    const QByteArray bytes = m_encoder(word);
    const bool lost = m_encoder.hasError();
    m_encoder.resetState();
    // A letter the dictionary's encoding lacks: the dictionary cannot judge
    // the word.
    return lost ? std::string() : bytes.toStdString();
}

QString SpellDictionary::decode(const std::string& bytes) const
{
    if (m_utf8)
        return QString::fromStdString(bytes);
    const QString text = m_decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    m_decoder.resetState();
    return text;
}

bool SpellDictionary::spell(const QString& word) const
{
    const std::string bytes = encode(word);
    if (bytes.empty() || bytes.size() > longestWord)
        return true;
    return m_hunspell->spell(bytes);
}

QStringList SpellDictionary::suggest(const QString& word) const
{
    const std::string bytes = encode(word);
    if (bytes.empty() || bytes.size() > longestWord)
        return {};
    QStringList result;
    for (const std::string& s : m_hunspell->suggest(bytes))
        result << decode(s);
    return result;
}

void SpellDictionary::add(const QString& word)
{
    m_hunspell->add(encode(word));
}
