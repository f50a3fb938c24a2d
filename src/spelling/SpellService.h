#pragma once

#include "spelling/PersonalWords.h"
#include "spelling/Speller.h"

#include <QObject>
#include <QSet>
#include <memory>
#include <mutex>
#include <thread>

// Spelling for the whole program: the dictionaries (read once, tens of
// megabytes, so every editor shares them), the user's word list, the words
// skipped for this run, and whether the underline is wanted. The
// dictionaries are read on a thread of their own at start, so the window
// does not wait for them; editors start underlining when they are there.
struct SpellServiceConfig
{
    QStringList names = Speller::defaultNames();
    QStringList folders = Speller::defaultFolders();
    QString personalPath = PersonalWords::defaultPath();
    bool loadInBackground = true;
};

class SpellService : public QObject
{
    Q_OBJECT
public:
    using Config = SpellServiceConfig;

    explicit SpellService(Config config = Config(), QObject* parent = nullptr);
    ~SpellService() override;

    // The program's one service, made on first use as a child of the
    // application.
    static SpellService& shared();
    // Replaces the shared service by one made with this configuration
    // (tests: other folders, a personal list of their own).
    static void resetShared(const Config& config);

    // Some dictionary is installed.
    bool available() const { return !m_present.isEmpty(); }
    // For the command's hint: which package to install, empty when all are there.
    QString missingHint() const;
    // The user's choice, remembered between runs; on unless switched off.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool ready() const { return m_speller != nullptr; }
    // Underlines are drawn.
    bool active() const { return available() && m_enabled && ready(); }
    Speller* speller() { return m_speller.get(); }
    const Config& config() const { return m_config; }
    // Waits until the dictionaries are read (tests, benchmarks).
    void waitUntilReady();

    // "Пропустить все": the word is right until the program ends.
    void ignoreAll(const QString& word);
    // "Добавить в словарь": into the personal list, then right. Throws
    // FileError or VarnoqError, with the list as it was.
    void addToPersonal(const QString& word);

signals:
    void activeChanged(bool active);
    // A word became right: underlines are to be looked at again.
    void wordsChanged();

private:
    void load();
    void takeLoaded();

    Config m_config;
    QStringList m_present;
    bool m_enabled = true;
    std::unique_ptr<Speller> m_speller;
    // Skipped or added in this run.
    QSet<QString> m_accepted;
    std::thread m_loader;
    std::mutex m_mutex;
    std::unique_ptr<Speller> m_loaded;
};
