#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora {

// One-time download links of built Shortcut files, kept in memory on the core thread: a link is
// handed out once, and never at or after its expiry.
class Downloads {
public:
    static constexpr double linkTTLms = 600000;
    // The largest file a link serves; a Shortcut file is far smaller. A larger one is not served.
    static constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

    struct Link {
        std::filesystem::path file;
        std::string name; // the Shortcut's name, for the offered file name
        std::string tokenId;
        double expiresAt = 0; // ms since 1970

        bool operator==(const Link&) const = default;
    };

    struct Created {
        std::string id;
        double expiresAt = 0;
    };

    using Clock = std::function<double()>;

    // `now`: ms since 1970, default the system clock.
    explicit Downloads(double ttlMs, Clock now = {});

    // A new link with a fresh 22-character id.
    Created create(std::filesystem::path file, std::string name, std::string tokenId);
    // The link, removed as it is handed out; none for an unknown, malformed, used or expired id.
    std::optional<Link> take(std::string_view id);
    void dropToken(std::string_view tokenId);
    void dropAll();
    // Live links.
    std::size_t count();

    // 22 bytes, each A-Z, a-z, 0-9, "-" or "_".
    static bool isLinkId(std::string_view text);

private:
    void prune();

    std::unordered_map<std::string, Link> links_;
    Clock now_;
    double ttlMs_;
};

} // namespace velmora
