#pragma once

#include <filesystem>

namespace velmora::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

// Sets a file's modification time to `ageMs` milliseconds ago (not following a final link).
void setAgeMs(const std::filesystem::path& p, double ageMs);

} // namespace velmora::test
