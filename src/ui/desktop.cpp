#include "ui/desktop.hpp"

#include <cstdint>
#include <string_view>

#include <systemd/sd-bus.h>

#include "core/shortcut/process.hpp"
#include "core/text/url.hpp"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view noShortcutsApp = "the Shortcuts app does not exist on this system";
constexpr std::uint64_t busCallUsec = 5000000;

// Asks the session's file manager to show the item selected; true when one took the request.
bool showItem(const fs::path& file)
{
    const std::string uri = "file://" + Url::percentEncode(file.string(), "/");
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return false;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error{}; // SD_BUS_ERROR_NULL is a C compound literal
    const bool shown =
        sd_bus_message_new_method_call(bus, &call, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems") >= 0 &&
        sd_bus_message_append(call, "ass", 1, uri.c_str(), "") >= 0 &&
        sd_bus_call(bus, call, busCallUsec, &error, &reply) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    return shown;
}

} // namespace

void LinuxDesktop::openInShortcutsApp(const fs::path&)
{
    throw DesktopError(std::string(noShortcutsApp));
}

void LinuxDesktop::openShortcutsApp()
{
    throw DesktopError(std::string(noShortcutsApp));
}

void LinuxDesktop::openShortcutsLink(const std::string&)
{
    throw DesktopError(std::string(noShortcutsApp));
}

void LinuxDesktop::reveal(const fs::path& file)
{
    if (showItem(file))
        return;
    // Only the folder is opened: whatever program opens the file's own type never sees it.
    int status = -1;
    try {
        status = Process::run(std::string(opener), {file.parent_path().string()}, false).status;
    } catch (const std::exception&) {
    }
    if (status != 0)
        throw DesktopError("no file manager could show the Shortcut's folder");
}

} // namespace velmora
