/*
 * Saves preferences with at most one drain loop at a time. write() puts the newest value in a
 * single slot and starts drain() when none is running; drain() saves until the slot is empty. The
 * lock guards the slot and the running flag together.
 */
#include "ui/model/prefs_writer.hpp"

#include <utility>

#include "ui/model/bridge.hpp"

namespace velmora {

PrefsWriter::PrefsWriter(Home home) : home_(std::move(home)) {}

void PrefsWriter::write(AppPrefs prefs)
{
    std::lock_guard guard(lock_);
    next_ = std::move(prefs);
    if (running_)
        return;
    running_ = true;
    // The task holds a shared pointer, so the writer must be owned by one and outlives the loop.
    postToWorker([self = shared_from_this()] { self->drain(); });
}

void PrefsWriter::drain()
{
    for (;;) {
        AppPrefs prefs;
        {
            std::lock_guard guard(lock_);
            if (!next_) {
                // Cleared under the same lock that found the slot empty, so a write() arriving
                // next starts a new loop and its value is not stranded.
                running_ = false;
                idle_.notify_all();
                return;
            }
            // Moved out so that the save runs without the lock and write() does not wait for the
            // disk.
            prefs = std::move(*next_);
            next_.reset();
        }
        try {
            prefs.save(home_);
        } catch (...) {
            // The file stays as it was; memory keeps the change.
        }
    }
}

bool PrefsWriter::busy() const
{
    std::lock_guard guard(lock_);
    return running_;
}

void PrefsWriter::waitIdle() const
{
    std::unique_lock guard(lock_);
    idle_.wait(guard, [this] { return !running_; });
}

} // namespace velmora
