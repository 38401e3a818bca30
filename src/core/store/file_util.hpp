#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

// Private files: folders 0700, files 0600, every whole-file write atomic (temporary file, fsync, rename).
namespace velmora::FileUtil {

// Error of the file operations, the locks and the data folder; names the file concerned.
class FileError : public Error {
public:
    using Error::Error;
};

inline constexpr std::string_view tmpSuffix = ".velmora-tmp";
inline constexpr double tempSweepAgeMs = 600000.0;

// Creates one folder with mode 0700 in an existing parent; a folder already there is kept as it is.
void makePrivateDir(const std::filesystem::path& dir);
// Creates the folder and each missing parent with mode 0700; tightens an existing folder that
// grants anything to group or others.
void ensurePrivateDir(const std::filesystem::path& dir);
// Permission bits of the entry itself (a final symbolic link is not followed).
std::optional<unsigned> mode(const std::filesystem::path& path);
// The most a store file may hold; every store file is far smaller.
inline constexpr std::size_t maxStoreFileBytes = 16 * 1024 * 1024;
// The bytes of a regular file of at most `maxBytes`, none when it does not exist. Anything else in
// its place (a folder, a FIFO, a device, a link when `followLink` is false) and a larger file are
// "cannot read <name>", without waiting on what is not a file.
std::optional<std::string> readIfExists(const std::filesystem::path& file, std::size_t maxBytes = maxStoreFileBytes,
                                        bool followLink = true);
// The first `bytes` bytes of a regular file (fewer when it is shorter), under the rules above.
std::optional<std::string> readHead(const std::filesystem::path& file, std::size_t bytes);
// The atomic private write: the target is either untouched or wholly replaced, mode 0600.
void writePrivateFile(const std::filesystem::path& file, std::string_view bytes);
// Pretty-printed, keys ascending, one final line feed. Throws on a non-finite number.
void writeJSON(const std::filesystem::path& file, const nlohmann::json& value);
std::string encodeJSONFile(const nlohmann::json& value);
// Parses the file; none when missing; "<path> is not valid JSON" when it does not parse.
std::optional<nlohmann::json> readJSONValue(const std::filesystem::path& file);
// "inode:size:sec.nsec" or "missing"; compared for equality only.
std::string fingerprint(const std::filesystem::path& path);
std::optional<double> ageMs(const std::filesystem::path& path, double nowMs);
// Removes entries ending in ".velmora-tmp" at least `minAgeMs` old; returns how many went.
int sweepTempFiles(const std::filesystem::path& dir, double minAgeMs);
// Milliseconds since 1970, the time form of stored records.
double nowMs();
// Throws when a number in the value is not finite (JSON has no form for it).
void checkFinite(const nlohmann::json& value);
FileError notValidJSON(const std::filesystem::path& file);

// Reads and decodes a JSON file into T through its from_json; any decoding failure becomes
// "<path> is not valid JSON".
template <class T>
std::optional<T> readJSON(const std::filesystem::path& file)
{
    auto value = readJSONValue(file);
    if (!value)
        return std::nullopt;
    try {
        return value->template get<T>();
    } catch (const std::exception&) {
        throw notValidJSON(file);
    }
}

} // namespace velmora::FileUtil
