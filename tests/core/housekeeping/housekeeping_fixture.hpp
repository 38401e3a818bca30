#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/store/file_lock.hpp"
#include "support/second_process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora::test {

// A temporary user home with an earlier folder (~/.velmora, mode 0700) and a data folder path
// beside it (not created).
struct EarlierFolder {
    TempDir tmp;
    std::filesystem::path home = tmp / "home";
    std::filesystem::path from = home / ".velmora";
    std::filesystem::path data = tmp / "data";

    EarlierFolder()
    {
        std::filesystem::create_directories(from);
        ::chmod(from.c_str(), 0700);
    }

    // Writes a file of the earlier folder, mode 0600.
    void put(const std::string& name, const std::string& bytes) const
    {
        spit(from / name, bytes);
        ::chmod((from / name).c_str(), 0600);
    }
    void put(const std::string& name, const nlohmann::json& value) const { put(name, value.dump()); }
};

// Hands a file to another user, which only root can do; false elsewhere (the caller skips).
inline bool giveAway(const std::filesystem::path& p)
{
    return ::geteuid() == 0 && ::lchown(p.c_str(), 65534, 65534) == 0;
}

// Another process that holds the data folder's gateway lock, as a running gateway does.
inline std::unique_ptr<SecondProcess> runningGateway(const std::filesystem::path& gatewayLock)
{
    auto held = std::make_shared<std::optional<OwnerLock>>();
    return std::make_unique<SecondProcess>([held, gatewayLock] {
        *held = OwnerLock::tryAcquire(gatewayLock);
        return held->has_value();
    });
}

} // namespace velmora::test
