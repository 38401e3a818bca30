#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A built Shortcut file on disk. Blocking file work: the model calls it on a worker.
namespace velmora::ShortcutFile {

// A token's Shortcut file as found in its artifact folder.
struct Found {
    std::filesystem::path file;
    std::string name;  // the file name without ".shortcut" (or ".unsigned.shortcut")
    bool isSigned = false;

    bool operator==(const Found&) const = default;
};

// The file begins with the mark of the system's signing tool, "AEA1". False when it cannot be read.
bool isSigned(const std::filesystem::path& file);

// The Shortcut file in a token's folder: a signed one (any "*.shortcut" that is not
// "*.unsigned.shortcut") before an unsigned one, by name when a kind has several (the folder's
// own order is the file system's). None when the folder cannot be listed or holds neither.
std::optional<Found> find(const std::filesystem::path& dir);

} // namespace velmora::ShortcutFile
