#pragma once

#include <filesystem>

#include <QObject>
#include <QString>

class QLocalServer;

namespace velmora {

// One running program per data folder: a later start reaches the running one through a local
// socket named after the folder, asks it to show its window, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr int connectMs = 1000;

    // The socket of a data folder: in the user's runtime folder when there is one (private to the
    // user), else in the data folder itself.
    static QString socketPath(const std::filesystem::path& dataFolder);

    // Asks the program running on `socket` to show its window; false when none answers.
    static bool forward(const QString& socket);

    explicit SingleInstance(QString socket, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts answering later starts. False when another program answers there already; a socket
    // file left by an ended run is replaced.
    bool listen();
    // Gives the socket up (its file removed); harmless when not listening.
    void close();

signals:
    void reopenRequested();

private:
    QString socket_;
    QLocalServer* server_ = nullptr;
};

} // namespace velmora
