#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/store/json_file.hpp"
#include "core/store/token_record.hpp"

namespace velmora {

// Owns tokens.json inside the process; lives on the core thread. Holds the records as last
// read or written and the file's fingerprint; the changing operations (issue, verify's first
// use, the lifecycle) are locked rewrites built on load() and save().
class TokenStore {
public:
    using Clock = std::function<double()>;

    static constexpr std::size_t maxBots = 9;
    static constexpr double pendingTTLms = 604800000.0;
    static constexpr double artifactTTLms = 86400000.0;

    explicit TokenStore(std::filesystem::path file, std::optional<std::filesystem::path> artifactsDir = std::nullopt,
                        Clock now = {});

    const std::filesystem::path& file() const { return store_.file(); }
    const std::optional<std::filesystem::path>& artifactsDir() const { return artifactsDir_; }
    double now() const { return now_(); }
    const std::vector<TokenRecord>& records() const { return store_.data().tokens; }
    const std::string& fingerprint() const { return store_.fingerprint(); }

    // Reads the file now (missing: no records). On an error records and fingerprint stay.
    TokenStore& load();
    // Rereads only when the fingerprint changed.
    void refresh();

private:
    // Writes every record; a failed write forgets the fingerprint (the next refresh rereads).
    void save();

    JsonFile<TokenFile> store_;
    std::optional<std::filesystem::path> artifactsDir_;
    Clock now_;
};

} // namespace velmora
