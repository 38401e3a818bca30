#pragma once

#include <mutex>

#include "core/store/settings.hpp"

namespace velmora {

// The settings last read, for readers that must answer without waiting (the conversation
// service's follow-up idle time). Refreshed at every start and whenever the voice API reads
// the settings.
class SettingsCache {
public:
    Settings get() const
    {
        std::lock_guard guard(lock_);
        return v_;
    }
    void set(Settings settings)
    {
        std::lock_guard guard(lock_);
        v_ = std::move(settings);
    }

private:
    mutable std::mutex lock_;
    Settings v_;
};

} // namespace velmora
