#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

namespace velmora {

// The pictures of the orb's 24-second loop, one every twelfth of a second, for each size and
// display scale shown: rendered once on a worker thread, then kept for the rest of the process
// (as the player shows them, over and over). Used on the main thread.
class OrbLoops : public QObject {
    Q_OBJECT

public:
    using Frames = std::vector<QImage>;
    // Renders the picture of a sphere of `size` at t, at `scale` pixels a point; null when it
    // cannot. Called on the worker thread.
    using Renderer = std::function<QImage(double size, double t, double scale)>;

    // The process's loops, drawn by Orb::renderFrame.
    explicit OrbLoops(QObject* parent);
    OrbLoops(Renderer renderer, QObject* parent = nullptr);
    // Stops a render in flight at its next picture and waits for it.
    ~OrbLoops() override;
    static OrbLoops* shared();

    // The loop of `size` on a display of `scale` when it is ready. Otherwise null, and its
    // rendering starts on the worker unless it runs already; `ready` tells when it is done.
    // Pictures the renderer could not make are left out, and nothing is tried again.
    std::shared_ptr<const Frames> loop(double size, double scale);

    // Every picture of a loop, one after the other, in time order (what the worker runs).
    static Frames render(const Renderer& renderer, double size, double scale, const std::atomic<bool>& stop);

signals:
    void ready(const QString& key);

private:
    Renderer renderer_;
    QHash<QString, std::shared_ptr<const Frames>> done_;
    std::set<QString> rendering_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    QThreadPool worker_;
};

} // namespace velmora
