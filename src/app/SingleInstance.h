#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per user. The first start listens on a local socket
// that only its own user can reach; a later start finds it there, hands over
// its file argument and ends. A socket left behind by a program that died is
// recognised (nobody answers) and taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The per-user socket name the program uses.
    static QString defaultServerName();

    explicit SingleInstance(const QString& serverName = defaultServerName(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance answers on the socket.
    bool otherIsRunning() const;
    // Sends the path (may be empty: only "come to the front") to the running
    // instance. False when nobody took it.
    bool handOff(const QString& path) const;
    // Becomes the running instance; removes a stale socket first when needed.
    bool listen();

    const QString& serverName() const { return m_name; }

signals:
    // A later start asked for the front; path is empty when it had no argument.
    void handedOff(const QString& path);

private:
    void accept();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
