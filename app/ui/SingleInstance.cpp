#include "app/ui/SingleInstance.h"

#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>
#include <cstdlib>

namespace vmb {
namespace {

constexpr int kConnectMilliseconds = 300;
// The running program may be asking the user something before it can answer.
constexpr int kAnswerMilliseconds = 2000;
// Nothing that names a file is longer.
constexpr qint64 kMostRequestBytes = 64 * 1024;

}  // namespace

QString InstanceName(const std::filesystem::path& folder) {
  std::error_code error;
  const std::string path = std::filesystem::weakly_canonical(folder, error).string();
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(path.empty() ? folder.string() : path),
                               QCryptographicHash::Sha256)
          .toHex()
          .left(24);
  const QString name = QString("vortimundelbrasque-%1-%2").arg(::geteuid()).arg(digest);
  // The user's own runtime folder, where no other user can put a socket of that name first;
  // the system's temporary folder only where there is none.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &info) == 0 &&
      S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
    return QString::fromLocal8Bit(runtime) + '/' + name;
  return name;
}

std::optional<std::string> HandToRunningInstance(const std::filesystem::path& folder,
                                                 const std::optional<std::string>& target) {
  QLocalSocket socket;
  socket.connectToServer(InstanceName(folder));
  if (!socket.waitForConnected(kConnectMilliseconds)) return std::nullopt;
  // The request: the target's bytes and a line end; an empty line only raises the window.
  socket.write(QByteArray::fromStdString(target.value_or("")) + '\n');
  socket.waitForBytesWritten(kConnectMilliseconds);
  if (!socket.waitForReadyRead(kAnswerMilliseconds) || !socket.canReadLine())
    return "handed to the running program";
  return socket.readLine().trimmed().toStdString();
}

InstanceServer::InstanceServer(const std::filesystem::path& folder, Open open, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), open_(std::move(open)) {
  const QString name = InstanceName(folder);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a program that was killed answers no one: it is taken over.
  if (!server_->listen(name) && server_->serverError() == QAbstractSocket::AddressInUseError) {
    QLocalServer::removeServer(name);
    server_->listen(name);
  }
  if (server_->isListening())
    socketFile_ = TemporaryFileRegistration(server_->fullServerName().toStdString());
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::TakeConnection);
}

void InstanceServer::TakeConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket = QPointer(socket)] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMostRequestBytes) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine();
      const std::string target = line.left(line.size() - 1).toStdString();
      const std::string answer = open_(target.empty() ? std::nullopt : std::optional(target));
      // Opening can show a message box, in whose event loop a caller that gave up waiting has
      // gone and its socket with it.
      if (socket == nullptr) return;
      socket->write(QByteArray::fromStdString(answer) + '\n');
      socket->disconnectFromServer();
    });
  }
}

}  // namespace vmb
