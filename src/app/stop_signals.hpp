#pragma once

#include <QObject>

class QSocketNotifier;

namespace velmora {

// SIGTERM and SIGINT turned into a signal of the main thread: the handler only writes a byte into
// a pipe, which a socket notifier reads in the event loop. One per process.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velmora
