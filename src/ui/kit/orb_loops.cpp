/*
 * Renders each loop once on a worker thread and keeps it under a key of size and scale. A request
 * is answered from done_, or else its key goes into rendering_ and a job is queued. The finished
 * pictures come back through a queued call that stores them and emits ready. Both containers are
 * therefore touched only on this object's thread and need no lock; the stop flag is what the two
 * threads share.
 */
#include "ui/kit/orb_loops.hpp"

#include "ui/kit/orb_frame.hpp"
#include "ui/kit/shared_instance.hpp"

namespace velmora {

OrbLoops::OrbLoops(QObject* parent) : OrbLoops(&Orb::renderFrame, parent) {}

OrbLoops::OrbLoops(Renderer renderer, QObject* parent) : QObject(parent), renderer_(std::move(renderer))
{
    // One loop at a time, on one thread, so that an orb never takes more than one core.
    worker_.setMaxThreadCount(1);
}

OrbLoops::~OrbLoops()
{
    // Raised before the wait; otherwise the destructor would sit through every picture still to be
    // rendered.
    stop_->store(true);
    worker_.waitForDone();
}

OrbLoops* OrbLoops::shared()
{
    return sharedInstance<OrbLoops>();
}

std::shared_ptr<const OrbLoops::Frames> OrbLoops::loop(double size, double scale)
{
    const QString key = Orb::loopKey(size, scale);
    if (const auto found = done_.constFind(key); found != done_.cend())
        return *found;
    // The insert fails while the key is already being rendered, so later callers get null and
    // share the same ready signal.
    if (rendering_.insert(key).second) {
        worker_.start([this, renderer = renderer_, stop = stop_, key, size, scale] {
            auto frames = std::make_shared<const Frames>(render(renderer, size, scale, *stop));
            if (stop->load())
                return;
            // Queued to this object: dropped with it if it is gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, key, frames] {
                    // Stored before ready is emitted, so a slot that calls loop again finds the
                    // pictures.
                    done_.insert(key, frames);
                    rendering_.erase(key);
                    emit ready(key);
                },
                Qt::QueuedConnection);
        });
    }
    return nullptr;
}

OrbLoops::Frames OrbLoops::render(const Renderer& renderer, double size, double scale, const std::atomic<bool>& stop)
{
    const double renderScale = Orb::renderScale(size, scale);
    Frames frames;
    frames.reserve(Orb::frameCount);
    // The last moment is 287 / 12, about 23.92; t = 24 would repeat the first picture.
    for (int i = 0; i < Orb::frameCount && !stop.load(); ++i) {
        QImage frame = renderer(size, i / Orb::framesPerSecond, renderScale);
        if (!frame.isNull())
            frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace velmora
