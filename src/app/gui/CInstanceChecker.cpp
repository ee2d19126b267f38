/*
 * Joins the instance lock to a local socket on which a later start asks the first to show its
 * window. The later start sends one line and waits for one line back. The first instance answers
 * from its event loop after running bringToFront_. Both sides derive the socket path from the
 * lock's folder, so they must be given the same one.
 */
#include "app/gui/CInstanceChecker.h"

#include <QLocalSocket>

namespace velkaro {
namespace {
// A first instance that hangs while starting must not block later starts for ever.
constexpr auto kStartupWait = std::chrono::seconds(30);
// The newline marks a complete message for both sides, and each is compared with it included.
constexpr QByteArrayView kRequest = "activate\n";
constexpr QByteArrayView kShown = "shown\n";
constexpr QByteArrayView kInTray = "in-tray\n";
}  // namespace

CInstanceChecker::CInstanceChecker(std::filesystem::path folder) : lock_(std::move(folder)) {
    // Limits the socket to this user; it must be set before listen to take effect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &CInstanceChecker::onNewConnection);
}

QString CInstanceChecker::socketPath() const {
    return QString::fromStdString((lock_.folder() / kSocketFile).string());
}

void CInstanceChecker::lockStartup() {
    // The result is dropped: after the wait this start goes on without the lock.
    lock_.lockStartup(kStartupWait);
}

CInstanceChecker::Activation CInstanceChecker::activatePreviousInstance(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return Activation::NoAnswer;
    }
    socket.write(kRequest.data(), kRequest.size());
    socket.flush();
    QByteArray answer;
    // The answer may come in pieces. The time limit applies to each wait, not to the whole
    // exchange.
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs)) {
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    if (answer == kShown.toByteArray()) {
        return Activation::Shown;
    }
    return answer == kInTray.toByteArray() ? Activation::LeftInTray : Activation::NoAnswer;
}

bool CInstanceChecker::publishFirstInstance(std::function<bool()> bringToFront) {
    // The lock must come first, as the socket file removed below could otherwise belong to a live
    // instance.
    if (!lock_.publishFirstInstance()) {
        return false;
    }
    bringToFront_ = std::move(bringToFront);
    // We hold the instance lock, so a socket file left here belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    server_.listen(socketPath());
    return true;
}

void CInstanceChecker::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A partial line waits for the next readyRead, but no more than 64 bytes may
                // gather without a newline.
                if (socket->bytesAvailable() > 64) {
                    socket->abort();  // not one of ours
                }
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line != kRequest.toByteArray()) {
                socket->abort();
                return;
            }
            const bool shown = bringToFront_ && bringToFront_();
            const QByteArrayView answer = shown ? kShown : kInTray;
            socket->write(answer.data(), answer.size());
            socket->flush();
            // Qt still sends the pending answer before it closes the socket.
            socket->disconnectFromServer();
        });
    }
}

}  // namespace velkaro
