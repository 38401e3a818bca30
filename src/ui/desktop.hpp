#pragma once

#include <filesystem>
#include <string>

#include "core/error.hpp"

namespace velmora {

// The desktop could not do what was asked (no Shortcuts app, no file manager).
class DesktopError : public Error {
public:
    using Error::Error;
};

// What the app asks of the desktop beyond its own windows: the Shortcuts app and a file manager.
// The calls may block; the model runs them on a worker.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Whether the Shortcuts app exists here. Without it the three Shortcuts calls throw DesktopError.
    virtual bool hasShortcutsApp() const = 0;
    // Hands a Shortcut file to the Shortcuts app and brings the app forward; returns once it took it.
    virtual void openInShortcutsApp(const std::filesystem::path& file) = 0;
    virtual void openShortcutsApp() = 0;
    // Opens a link of the Shortcuts app's own scheme ("shortcuts://...").
    virtual void openShortcutsLink(const std::string& url) = 0;

    // Shows the file selected in a file-manager window, else opens the folder that holds it; the
    // file itself is never opened. Throws DesktopError when neither works.
    virtual void reveal(const std::filesystem::path& file) = 0;
};

// This system's desktop. It has no Shortcuts app; a Shortcut file, which holds its token, is never
// handed to whatever program the desktop registers for the extension instead. The file manager is
// asked over the session bus (org.freedesktop.FileManager1.ShowItems), else the folder is opened
// with xdg-open.
class LinuxDesktop final : public Desktop {
public:
    static constexpr std::string_view opener = "/usr/bin/xdg-open";

    bool hasShortcutsApp() const override { return false; }
    void openInShortcutsApp(const std::filesystem::path& file) override;
    void openShortcutsApp() override;
    void openShortcutsLink(const std::string& url) override;
    void reveal(const std::filesystem::path& file) override;
};

} // namespace velmora
