#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace velmora {

// The data folder and the fixed names of everything in it.
class Home {
public:
    // Refuses (FileUtil::FileError) a folder inside a git work tree unless allowInGit; touches nothing on disk.
    explicit Home(std::optional<std::filesystem::path> root = std::nullopt, bool allowInGit = false);

    // $XDG_DATA_HOME/Velmora, else <userHome>/.local/share/Velmora.
    static std::filesystem::path defaultRoot();
    static std::filesystem::path defaultRoot(const std::filesystem::path& userHome);
    // The current user's home folder: $HOME when it is an absolute path, else the password database's.
    static std::filesystem::path userHome();
    // Top folder of the enclosing git work tree (the nearest folder holding ".git"), if any.
    static std::optional<std::filesystem::path> findGitRoot(const std::filesystem::path& location);

    // Creates the data folder, "Logs" and "Shortcuts" (0700) and sweeps stale temporary files.
    void prepare() const;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path config() const { return root_ / "config.json"; }
    std::filesystem::path state() const { return root_ / "state.json"; }
    std::filesystem::path tokens() const { return root_ / "tokens.json"; }
    std::filesystem::path apiKey() const { return root_ / "api-key"; }
    std::filesystem::path logs() const { return root_ / "Logs"; }
    std::filesystem::path shortcuts() const { return root_ / "Shortcuts"; }
    std::filesystem::path activity() const { return root_ / "Activity"; }
    // The activity database in "Activity" and the side files SQLite may keep beside it.
    std::vector<std::filesystem::path> activityFiles() const { return activityDatabaseFiles(activity()); }
    std::filesystem::path lab() const { return root_ / "lab.json"; }
    std::filesystem::path usage() const { return root_ / "usage.json"; }
    std::filesystem::path appPreferences() const { return root_ / "app.json"; }
    std::filesystem::path gatewayLock() const { return root_ / "gateway.lock"; }
    std::filesystem::path controlSocket() const { return root_ / "control.sock"; }

    bool operator==(const Home& other) const { return root_ == other.root_; }

    static constexpr const char* activityDatabaseName = "activity.sqlite";
    // The database in `dir`, then its -wal, -shm and -journal files.
    static std::vector<std::filesystem::path> activityDatabaseFiles(const std::filesystem::path& dir);

    // Absolute, "." and ".." resolved lexically, no trailing separator.
    static std::filesystem::path standardize(const std::filesystem::path& p);
    // Standardised, then symbolic links resolved as far as the path exists.
    static std::filesystem::path resolved(const std::filesystem::path& p);

private:
    std::filesystem::path root_;
};

} // namespace velmora
