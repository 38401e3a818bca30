#pragma once

#include <filesystem>
#include <string_view>

// Marks a folder as not to be backed up, and says whether the mark verifiably took. Linux has no
// system-wide flag: the freedesktop extended attribute is the mark, and where the file system has
// no user attributes (older tmpfs, some overlays) a cache-directory tag, which tar, borg and
// restic honour, stands in for it.
namespace velmora::BackupExclusion {

inline constexpr const char* attribute = "user.xdg.robots.backup";
inline constexpr std::string_view attributeValue = "false";
inline constexpr std::string_view tagName = "CACHEDIR.TAG";
inline constexpr std::string_view tagSignature = "Signature: 8a477f597d28d172789f06886806bc55";

// Sets the attribute and reads it back; where attributes are not supported, writes the tag and
// reads it back. True only when one read-back shows the mark.
bool exclude(const std::filesystem::path& dir);
// The tag alone: keeps a tag that carries the signature already, else writes one; true when the
// file then begins with the signature.
bool tag(const std::filesystem::path& dir);

} // namespace velmora::BackupExclusion
