#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <asio/awaitable.hpp>

#include "core/error.hpp"
#include "core/store/home.hpp"

// Returns a data folder to the state of a fresh installation, keeping the folder itself.
namespace velmora::Reset {

struct Report {
    std::int64_t bots = 0;      // configured bots before the reset
    std::int64_t shortcuts = 0; // token records before the reset, whatever their state
    bool keyRemoved = false;

    bool operator==(const Report&) const = default;
};

// `running`: another process holds the folder's gateway lock.
class ResetError : public Error {
public:
    explicit ResetError(const std::string& description, bool running = false) : Error(description), running_(running)
    {
    }
    bool running() const { return running_; }

private:
    bool running_;
};

// Refuses while another process owns the folder (its gateway lock) and holds the three store
// locks while it works. Rewrites the stores empty and deletes the activity database, the logs
// (not their lock files), the built Shortcuts, the lab, usage and app files and, when
// `removeKey`, the saved API key. `userHome` is where the credentials look for a login.
asio::awaitable<Report> run(Home home, bool removeKey, std::filesystem::path userHome);

} // namespace velmora::Reset
