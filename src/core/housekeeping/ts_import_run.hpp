#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "core/store/home.hpp"

// Moving the earlier version's data into the data folder, once per earlier folder.
namespace velmora::TSImport {

// Counts of what the import wrote.
struct Report {
    std::int64_t bots = 0;
    std::int64_t cursors = 0;
    std::int64_t usable = 0;  // token records pending or active
    std::int64_t retired = 0; // token records retired
    bool keyCopied = false;

    bool operator==(const Report&) const = default;
};

// The final content of MOVED in the earlier folder.
struct Marker {
    std::string movedTo; // the data folder's path
    std::string at;      // ISO 8601, UTC, whole seconds, "Z"

    bool operator==(const Marker&) const = default;
};

void to_json(nlohmann::json& j, const Marker& marker);
// "2026-03-01T09:05:07Z" for milliseconds since 1970 (whole seconds, rounded down).
std::string internetTime(double ms);

using PortTest = std::function<bool(std::int64_t port)>;

// Imports the earlier folder `from` into the data folder `to`: bots and settings, the cursors that
// still fit, the Shortcut tokens and the API key. `keep` holds the ids of tokens without a session
// that stay usable (bound to their bot's current session); `now` (ms since 1970) stamps the marker
// and the tokens the import retires; `isListening` tests the earlier version's ports.
//
// Refuses with ImportError (oldGatewayRunning for an earlier gateway that may still run); other
// steps pass their own errors on. Once the marker is placed, a failure puts back every data-folder
// file the import wrote (unless someone else has written it since) and removes the marker again,
// still holding the data folder's store locks.
asio::awaitable<Report> run(std::filesystem::path from, Home to, std::set<std::string> keep, double now,
                            PortTest isListening);

} // namespace velmora::TSImport
