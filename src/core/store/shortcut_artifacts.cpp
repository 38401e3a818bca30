/*
 * Builds the paths of per-token entries and deletes the entries that have outlived their token.
 * Both sides rest on the same id check: building a path throws on a bad id, while the sweep skips
 * names that do not start with a good one. The sweep lists the whole folder first, then matches
 * each name to its record and deletes.
 */
#include "core/store/shortcut_artifacts.hpp"

#include <algorithm>
#include <system_error>

#include "core/store/file_util.hpp"

namespace velmora::ShortcutArtifacts {

namespace fs = std::filesystem;

namespace {

void checkId(std::string_view id)
{
    if (!isTokenId(id))
        throw TokenError("\"" + std::string(id) + "\" is not a token id");
}

// A null record means the token is gone. For a pending, unused token the limit itself counts as
// too old: with a ttlMs of 1000, age 999 stays and 1000 goes.
bool shouldGo(const TokenRecord* record, double ageMs, double ttlMs)
{
    return record == nullptr || record->state != TokenState::pending || record->usedAt.has_value() || ageMs >= ttlMs;
}

} // namespace

std::optional<std::string> artifactId(std::string_view name)
{
    if (name.size() < tokenIdLength)
        return std::nullopt;
    const std::string_view head = name.substr(0, tokenIdLength);
    if (!isTokenId(head))
        return std::nullopt;
    if (name.size() > tokenIdLength && name[tokenIdLength] != '.')
        return std::nullopt;
    return std::string(head);
}

fs::path dirFor(const fs::path& dir, std::string_view id)
{
    checkId(id);
    // Joining an empty part ends the path with a separator, marking it as a directory.
    return dir / id / "";
}

fs::path pathFor(const fs::path& dir, std::string_view id, std::string_view ext)
{
    checkId(id);
    std::string name(id);
    name += '.';
    name += ext;
    return dir / name;
}

std::vector<std::string> sweep(const fs::path& dir, const std::vector<TokenRecord>& records, double now, double ttlMs)
{
    std::vector<std::string> removed;
    try {
        // Names are collected before anything is deleted, so the iterator does not walk a folder
        // that is changing, and a listing that fails midway deletes nothing.
        std::vector<std::string> names;
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec)
            return removed;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                return removed;
            names.push_back(it->path().filename().string());
        }
        // A failed increment makes the iterator equal to end and so leaves the loop; the error
        // must be checked again here.
        if (ec)
            return removed;
        std::sort(names.begin(), names.end());

        for (const auto& name : names) {
            const auto id = artifactId(name);
            if (!id)
                continue;
            const auto rec = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == *id; });
            const fs::path entry = dir / name;
            // An entry whose status cannot be read counts as older than any limit.
            const double age = FileUtil::ageMs(entry, now).value_or(now);
            if (!shouldGo(rec == records.end() ? nullptr : &*rec, age, ttlMs))
                continue;
            std::error_code removeError;
            // remove_all returns 0 for an entry already gone, and the largest unsigned value on an
            // error, so both tests are needed.
            if (fs::remove_all(entry, removeError) > 0 && !removeError)
                removed.push_back(name);
        }
    } catch (...) {
        // The sweep is housekeeping after a rewrite that already succeeded: it reports what it did.
    }
    return removed;
}

} // namespace velmora::ShortcutArtifacts
