/*
 * Builds token records whose hash and label both follow from a short id, so a test that knows the
 * id also knows the secret. The records go to a token file and come back through the same JSON
 * type, which lets tests compare what a store left on disk. A fixture puts a store over such a
 * file and hands it a clock that stands still until the test moves it.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/store/file_util.hpp"
#include "core/store/token_record.hpp"
#include "core/store/token_store.hpp"
#include "store_test_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora::test {

constexpr double T0 = 1700000000000.0; // ms since 1970, a whole second
constexpr double dayMs = TokenStore::artifactTTLms;
constexpr double weekMs = TokenStore::pendingTTLms;

// Twelve hex digits and the terminator fit the 16 bytes: tokenId(26) gives "00000000001a".
inline std::string tokenId(int n)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%012x", n);
    return buffer;
}

// The secret of a seeded record.
inline std::string tokenOf(const std::string& id)
{
    return "secret-" + id;
}

inline BotGrant grant(std::string key, std::string session = "1")
{
    return BotGrant{std::move(key), std::move(session)};
}

inline TokenRecord record(std::string id, std::vector<BotGrant> bots, TokenState state = TokenState::pending,
                          double createdAt = T0)
{
    TokenRecord r;
    // The hash and the label read id, so both must be set before id is moved into the record.
    r.hash = TokenStore::sha256Hex(tokenOf(id));
    r.label = "Label " + id;
    r.id = std::move(id);
    r.bots = std::move(bots);
    r.state = state;
    r.createdAt = createdAt;
    if (state == TokenState::active)
        r.activatedAt = r.usedAt = createdAt;
    if (state == TokenState::retired)
        r.retiredAt = createdAt;
    return r;
}

inline void seed(const std::filesystem::path& file, std::vector<TokenRecord> records)
{
    FileUtil::writeJSON(file, TokenFile{std::move(records)});
}

// A read that yields no value counts as an empty list.
inline std::vector<TokenRecord> onDisk(const std::filesystem::path& file)
{
    return FileUtil::readJSON<TokenFile>(file).value_or(TokenFile{}).tokens;
}

// Sets an entry's modification time to an exact instant (not following a final link).
inline void setMtimeMs(const std::filesystem::path& p, double ms)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(ms / 1000);
    // The nanoseconds come from what the whole seconds leave: 1500.25 ms gives 1 s and 500250000
    // ns.
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((ms - static_cast<double>(times[0].tv_sec) * 1000) * 1e6);
    ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A store over a temporary data folder with a clock the test moves.
class TokenStoreFixture {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "tokens.json";
    std::filesystem::path shortcuts = dir / "Shortcuts";
    double clock = T0;
    // Declared last because its initializer uses file and shortcuts; the lambda reads clock when
    // called, so moving the clock needs no new store.
    TokenStore store{file, shortcuts, [this] { return clock; }};
};

} // namespace velmora::test
