#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "core/error.hpp"

namespace velmora {

enum class LoginItemState { off, on, needsApproval };

// Why the start-at-login switch could not be changed; the interface shows its own note for each.
class LoginItemError : public Error {
public:
    enum class Kind { translocated, failed };
    explicit LoginItemError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The start-at-login switch.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    virtual LoginItemState state() const = 0;
    // Throws LoginItemError.
    virtual void set(bool on) = 0;
    virtual void openSettings() = 0;
};

// The XDG autostart entry velmora.desktop: on while the file exists and the desktop has not been
// told to skip it (Hidden=true, X-GNOME-Autostart-enabled=false). Read afresh on every call.
class SystemLoginItems final : public LoginItems {
public:
    // Shows a folder to the user (the app passes the desktop's opener); may be empty.
    using OpenFolder = std::function<void(const std::filesystem::path&)>;

    explicit SystemLoginItems(std::filesystem::path bundle, std::filesystem::path autostartFile = defaultFile(),
                              OpenFolder openFolder = {});

    // $XDG_CONFIG_HOME/autostart/velmora.desktop, else ~/.config/autostart/velmora.desktop.
    static std::filesystem::path defaultFile();
    // The Exec= value that starts `program`: quoted as the Desktop Entry rules ask, so spaces,
    // quotes, "$", "`", "\" and "%" in the path survive.
    static std::string execValue(const std::filesystem::path& program);

    const std::filesystem::path& bundle() const { return bundle_; }
    const std::filesystem::path& file() const { return file_; }

    LoginItemState state() const override;
    void set(bool on) override;
    // Opens the autostart folder: Linux has no common login-items panel.
    void openSettings() override;

private:
    std::filesystem::path bundle_;
    std::filesystem::path file_;
    OpenFolder openFolder_;
};

// Developer mode's substitute: remembers its state in memory and never touches the desktop.
class FakeLoginItems final : public LoginItems {
public:
    bool translocated = false;
    // Turning it on leaves it waiting for the user's approval, as on a desktop that asks.
    bool awaitsApproval = false;

    LoginItemState state() const override { return state_; }
    void set(bool on) override;
    void openSettings() override {}

private:
    std::atomic<LoginItemState> state_ = LoginItemState::off;  // read on a worker by the refresh
};

} // namespace velmora
