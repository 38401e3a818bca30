/*
 * Keeps a data folder to one program by way of a local socket. A starting program uses forward()
 * to hand its request to whoever answers; listen() binds the path and turns each complete "reopen"
 * line into reopenRequested(). listen() also uses forward() itself, to tell a living owner from a
 * leftover file.
 */
#include "app/single_instance.hpp"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace velmora {

namespace {

constexpr QByteArrayView reopenLine = "reopen\n";

} // namespace

QString SingleInstance::socketPath(const std::filesystem::path& dataFolder)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/')) {
        // Sixteen hex digits, 64 bits of the hash, keep the name short however long the folder's
        // path is; the system allows a socket path only about a hundred bytes.
        const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(dataFolder.string()),
                                                         QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(16);
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/velmora-") + QString::fromLatin1(hash) +
               QStringLiteral(".sock");
    }
    return QString::fromStdString((dataFolder / "app.sock").string());
}

bool SingleInstance::forward(const QString& socket)
{
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(connectMs))
        return false;
    client.write(reopenLine.data(), reopenLine.size());
    const bool sent = client.waitForBytesWritten(connectMs);
    client.disconnectFromServer();
    // The disconnect may be complete already, and Qt warns when asked to wait in the unconnected
    // state.
    if (client.state() != QLocalSocket::UnconnectedState)
        client.waitForDisconnected(connectMs);
    return sent;
}

SingleInstance::SingleInstance(QString socket, QObject* parent) : QObject(parent), socket_(std::move(socket)) {}

SingleInstance::~SingleInstance()
{
    close();
}

bool SingleInstance::listen()
{
    if (server_)
        return true;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socket_)) {
        // Only an address in use can mean a leftover file. forward() then decides, and a living
        // owner shows its window as a side effect; any other error gives up without touching the
        // file.
        if (server->serverError() != QAbstractSocket::AddressInUseError || forward(socket_)) {
            delete server;
            return false;
        }
        // Nobody answers there: the file of a run that ended without removing it.
        QLocalServer::removeServer(socket_);
        if (!server->listen(socket_)) {
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // Only whole lines count; anything but "reopen" is ignored.
                while (client->canReadLine()) {
                    if (client->readLine(64) == reopenLine.toByteArray())
                        emit reopenRequested();
                }
                // Up to 64 bytes may wait for their line end; a client that sends more without one
                // is dropped.
                if (client->bytesAvailable() > 64)
                    client->abort();
            });
        }
    });
    // Stored only on success, so after a failure listen() can be tried again and close() has
    // nothing to do.
    server_ = server;
    return true;
}

void SingleInstance::close()
{
    if (!server_)
        return;
    server_->close();  // removes the socket file
    // Accepted connections are children of the server and go with it.
    delete server_;
    server_ = nullptr;
}

} // namespace velmora
