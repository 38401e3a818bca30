#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "core/store/home.hpp"
#include "ui/app_prefs.hpp"

namespace velmora {

// Writes app.json on the worker pool, off the main thread. Writes keep their order; a value still
// waiting for its turn is replaced by a newer one, so the file ends with the newest value. A failed
// write leaves the file as it was. Nothing comes back to the main thread: callers look at busy().
class PrefsWriter : public std::enable_shared_from_this<PrefsWriter> {
public:
    explicit PrefsWriter(Home home);

    // Any thread.
    void write(AppPrefs prefs);
    // A write is waiting or under way.
    bool busy() const;
    // Blocks until no write is waiting or under way.
    void waitIdle() const;

private:
    void drain();

    Home home_;
    mutable std::mutex lock_;
    mutable std::condition_variable idle_;
    std::optional<AppPrefs> next_;
    bool running_ = false;
};

} // namespace velmora
