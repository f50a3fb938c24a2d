/*
 * Builds a Speller, by default on a loading thread, and puts it into use on the service's own
 * thread. load() leaves the finished object in m_loaded under the mutex; takeLoaded() moves it to
 * m_speller, which is used without a lock. Words accepted meanwhile wait in m_accepted and are
 * replayed at that moment.
 */
#include "spelling/SpellService.h"

#include "base/Errors.h"
#include "spelling/SpellDictionary.h"
#include "spelling/SpellingTexts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

namespace {

const QString enabledKey = QStringLiteral("Spelling/Check");

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvella"),
                     QStringLiteral("Varnoq"));
}

// The QPointer turns null when the application deletes its child, so no stale pointer stays
// behind.
QPointer<SpellService>& sharedService()
{
    static QPointer<SpellService> service;
    return service;
}

} // namespace

SpellService::SpellService(Config config, QObject* parent)
    : QObject(parent), m_config(std::move(config))
{
    for (const QString& name : m_config.names) {
        if (SpellDictionary::exists(name, m_config.folders))
            m_present << name;
    }
    m_enabled = store().value(enabledKey, true).toBool();
    if (!available())
        return;
    // Started last: load() reads m_present and m_config from the other thread, so both must be
    // complete by now.
    if (m_config.loadInBackground) {
        m_loader = std::thread([this] { load(); });
    } else {
        load();
        takeLoaded();
    }
}

SpellService::~SpellService()
{
    // Destroying a joinable std::thread ends the program, and load() still uses the members.
    if (m_loader.joinable())
        m_loader.join();
}

SpellService& SpellService::shared()
{
    QPointer<SpellService>& service = sharedService();
    if (!service)
        service = new SpellService(Config(), QCoreApplication::instance());
    return *service;
}

void SpellService::resetShared(const Config& config)
{
    QPointer<SpellService>& service = sharedService();
    delete service.data();
    service = new SpellService(config, QCoreApplication::instance());
}

QString SpellService::missingHint() const
{
    if (!available())
        return SpellingTexts::noDictionaries;
    for (const QString& name : m_config.names) {
        if (!m_present.contains(name))
            return SpellingTexts::missingDictionary.arg(name, Speller::packageOf(name));
    }
    return QString();
}

void SpellService::load()
{
    // Runs on the loading thread: it touches nothing of the service but the
    // hand-over below.
    auto speller = std::make_unique<Speller>(m_present, m_config.folders);
    try {
        for (const QString& word : PersonalWords::read(m_config.personalPath))
            speller->accept(word);
    } catch (const VarnoqError&) {
        // An unreadable list leaves the dictionaries as they are; adding a
        // word later tells what is wrong with the file.
    }
    // Locked only for the hand-over, after the slow reading, so takeLoaded() never waits here for
    // a dictionary.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = std::move(speller);
    if (m_config.loadInBackground)
        QMetaObject::invokeMethod(this, &SpellService::takeLoaded, Qt::QueuedConnection);
}

void SpellService::takeLoaded()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After waitUntilReady() the queued call still arrives; it finds nothing and does not
        // signal twice.
        if (!m_loaded)
            return;
        m_speller = std::move(m_loaded);
    }
    for (const QString& word : std::as_const(m_accepted))
        m_speller->accept(word);
    if (active())
        emit activeChanged(true);
}

void SpellService::waitUntilReady()
{
    if (m_loader.joinable())
        m_loader.join();
    takeLoaded();
}

void SpellService::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    // While the dictionaries load, active() is false before and after: the choice is stored, and
    // takeLoaded() signals later.
    const bool was = active();
    m_enabled = on;
    QSettings s = store();
    s.setValue(enabledKey, on);
    if (active() != was)
        emit activeChanged(active());
}

void SpellService::ignoreAll(const QString& word)
{
    m_accepted.insert(word);
    if (m_speller)
        m_speller->accept(word);
    emit wordsChanged();
}

void SpellService::addToPersonal(const QString& word)
{
    // First, because it may throw: a word that was not saved is not accepted either.
    PersonalWords::add(m_config.personalPath, word);
    // Also for a list still being read on the loading thread.
    m_accepted.insert(word.trimmed());
    if (m_speller)
        m_speller->accept(word.trimmed());
    emit wordsChanged();
}
