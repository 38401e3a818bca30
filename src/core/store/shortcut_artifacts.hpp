#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/token_record.hpp"

// The Shortcuts folder: one entry per token, named by the token's id (a folder "<id>" or a file
// "<id>.<ext>"). An entry lives while its token is pending, never used and the entry is younger
// than a day; the sweep deletes the rest. Entries whose names carry no id are never touched.
namespace velmora::ShortcutArtifacts {

// The id an entry name belongs to: its first 12 characters when they are lowercase hex and the
// name ends there or goes on with ".".
std::optional<std::string> artifactId(std::string_view name);

// Where a token's files live inside `dir`. Ids come from a file the user can edit, so one that
// is not a token id is refused (TokenError) before it can become part of a path.
std::filesystem::path dirFor(const std::filesystem::path& dir, std::string_view id);
std::filesystem::path pathFor(const std::filesystem::path& dir, std::string_view id, std::string_view ext);

// Deletes every entry whose token is gone, used or no longer pending, or that is at least
// `ttlMs` old, judged against `records` as just read under the token file's lock. Returns the
// names really deleted, in ascending order; a deletion that fails is left out. Never throws.
std::vector<std::string> sweep(const std::filesystem::path& dir, const std::vector<TokenRecord>& records, double now,
                               double ttlMs);

} // namespace velmora::ShortcutArtifacts
