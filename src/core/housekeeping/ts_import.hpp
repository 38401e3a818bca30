#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "core/store/bot.hpp"
#include "core/store/config_store.hpp"
#include "core/store/state_store.hpp"

// The earlier version's data folder (~/.velmora): where it is, the guarded reading of its files,
// the preview of what an import would bring and whether its gateway still runs. Nothing here
// writes to either folder; the import itself is in ts_import_run.
namespace velmora::TSImport {

// Every refusal of the import; oldGatewayRunning marks those that ask the user to stop the
// earlier gateway first.
class ImportError : public Error {
public:
    explicit ImportError(const std::string& description, bool oldGatewayRunning = false)
        : Error(description), oldGatewayRunning_(oldGatewayRunning)
    {
    }
    bool oldGatewayRunning() const { return oldGatewayRunning_; }

private:
    bool oldGatewayRunning_;
};

// What the earlier folder holds, as read.
struct Old {
    ConfigData config;
    StateData state;
    std::vector<nlohmann::json> tokens; // token objects in file order
    std::optional<std::string> key;
    std::vector<std::int64_t> ports; // "port", then "setupPort"
};

struct Preview {
    struct Token {
        std::string id;
        std::string label;
        std::string bot;
        std::string state;
        bool sessionless = false;

        bool operator==(const Token&) const = default;
    };

    std::vector<Bot> bots; // ascending key
    std::vector<Token> tokens;
    bool hasKey = false;
    std::vector<std::int64_t> ports;
    bool moved = false;

    bool operator==(const Preview&) const = default;
};

inline constexpr std::string_view markerName = "MOVED";
inline constexpr off_t readLimitBytes = 20000000;
inline constexpr std::int64_t defaultPort = 8787;
inline constexpr std::int64_t defaultSetupPort = 8788;

std::filesystem::path defaultSource(const std::filesystem::path& userHome);

// A user-private group: it bears the user's name and has no member but the user.
bool isPrivateGroup(std::string_view groupName, const std::vector<std::string>& members, std::string_view userName);

// Refuses a folder that is missing, a symbolic link, not a folder, another user's, or writable by
// anyone else (anyone who can write there could plant tokens or a key): writable by others, or by
// its group unless that is the user's own private group.
void checkFolder(const std::filesystem::path& folder);
// The bytes of a file of the earlier folder, none when it is missing. Refuses a symbolic link,
// anything but a regular file, a file over readLimitBytes, and a file of another user or
// writable by anyone else, as for the folder.
std::optional<std::string> read(const std::filesystem::path& file);
// The file's top-level object; empty when the file is missing.
nlohmann::json json(const std::filesystem::path& file);
// The file decoded as ConfigData or StateData; none when it is missing.
template <class T>
std::optional<T> decode(const std::filesystem::path& file);

Old load(const std::filesystem::path& folder);
Preview preview(const std::filesystem::path& folder);

// Whether something accepts a TCP connection on 127.0.0.1 at the port's low 16 bits.
bool listening(std::int64_t port);
// The process id in gateway.pid when that process lives; none otherwise.
std::optional<pid_t> runningGateway(const std::filesystem::path& folder);

} // namespace velmora::TSImport
