/*
 * Lets a later start find the running one through a local socket and pass it one message. listen
 * puts up the server, handOff connects, writes and closes, and accept collects the bytes until the
 * sender disconnects, then emits handedOff. The closing of the connection marks the end of the
 * message, so no length is sent.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

#include <unistd.h>

namespace {
constexpr int connectTimeoutMs = 1000;
constexpr int transferTimeoutMs = 3000;
// A message is a flag byte ('1' with a path, '0' without) and the path in UTF-8.
constexpr char withPath = '1';
constexpr char withoutPath = '0';
} // namespace

QString SingleInstance::defaultServerName()
{
    // The runtime folder is the user's own (mode 0700), so nobody else can
    // even see the socket; the uid keeps names apart where it is missing.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QStringLiteral("varnoq-%1.socket").arg(::getuid());
    if (runtime.isEmpty())
        return name;
    return QDir(runtime).filePath(name);
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), m_name(serverName)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::otherIsRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    return socket.waitForConnected(connectTimeoutMs);
}

bool SingleInstance::handOff(const QString& path) const
{
    // Each wait has its own limit, so a call can block for about 7 seconds at worst: 1 to connect,
    // 3 to write, 3 to close. The path "/a" goes out as "1/a", an empty one as "0".
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    QByteArray message(1, path.isEmpty() ? withoutPath : withPath);
    message += path.toUtf8();
    socket.write(message);
    if (!socket.waitForBytesWritten(transferTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(transferTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    }
    if (m_server->listen(m_name))
        return true;
    // Only a name that is in use but that nobody answers on is removed; without the probe, a live
    // instance would lose its socket.
    if (m_server->serverError() != QAbstractSocket::AddressInUseError || otherIsRunning())
        return false;
    // Left behind by a program that ended without closing it.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Bytes may come in several pieces, so both handlers share this buffer, which lives as
        // long as they do.
        auto buffer = std::make_shared<QByteArray>();
        const auto finish = [this, socket, buffer] {
            *buffer += socket->readAll();
            socket->deleteLater();
            if (buffer->isEmpty())
                return; // a probe from otherIsRunning()
            const QString path =
                buffer->at(0) == withPath ? QString::fromUtf8(buffer->mid(1)) : QString();
            emit handedOff(path);
        };
        connect(socket, &QLocalSocket::readyRead, socket,
                [socket, buffer] { *buffer += socket->readAll(); });
        // A sender that has already gone will not emit disconnected again, so finish is called
        // directly.
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();
        else
            connect(socket, &QLocalSocket::disconnected, this, finish);
    }
}
