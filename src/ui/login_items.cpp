/*
 * Implements the start-at-login switch as a desktop entry file in the user's autostart folder.
 * Switching on writes the file, with the program's path encoded by execValue, and switching off
 * deletes it. state takes the answer from the file's text, line by line through splitEntry, so a
 * change the desktop makes to the file counts too. The in-memory substitute at the end follows the
 * same rule of refusing to switch on while translocated.
 */
#include "ui/login_items.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "ui/app_placement.hpp"

namespace velmora {

namespace fs = std::filesystem;

LoginItemError::LoginItemError(Kind kind)
    : Error(kind == Kind::translocated ? "translocated" : "failed"), kind_(kind)
{
}

namespace {

// One line of the [Desktop Entry] group as key and raw value, or nothing for other lines.
bool splitEntry(std::string_view line, std::string_view& key, std::string_view& value)
{
    // Only the first "=" separates, so a value may hold more of them. Both results are views into
    // the caller's text and live no longer than it does.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = line.substr(0, eq);
    value = line.substr(eq + 1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.remove_suffix(1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    return true;
}

} // namespace

SystemLoginItems::SystemLoginItems(fs::path bundle, fs::path autostartFile, OpenFolder openFolder)
    : bundle_(std::move(bundle)), file_(std::move(autostartFile)), openFolder_(std::move(openFolder))
{
}

fs::path SystemLoginItems::defaultFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is treated like an unset one.
    const fs::path config =
        xdg != nullptr && fs::path(xdg).is_absolute() ? fs::path(xdg) : Home::userHome() / ".config";
    return config / "autostart" / "velmora.desktop";
}

std::string SystemLoginItems::execValue(const fs::path& program)
{
    // Two layers: the Exec quoting rules (a quoted argument escapes ", `, $ and \ with a
    // backslash; a literal % is %%), then the string escapes of every value (\\, \n, \t, \r),
    // which a reader undoes first.
    std::string quoted = "\"";
    // For example "$" becomes \$ in this loop and \\$ in the next, while "%" becomes "%%" and
    // passes the second loop unchanged. One backslash in the path ends up as four.
    for (char c : program.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        else if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

LoginItemState SystemLoginItems::state() const
{
    std::optional<std::string> text;
    try {
        text = FileUtil::readIfExists(file_);
    } catch (const std::exception&) {
        // A file that cannot be read counts as off, so callers need not expect an exception from
        // the read.
        return LoginItemState::off;
    }
    if (!text)
        return LoginItemState::off;
    bool inEntry = false;
    bool sawEntry = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // The last line may lack a newline. Emptying the rest then ends the loop, whereas npos + 1
        // would wrap to 0 and read the same line forever.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            // Any other group header ends the entry, so the same keys in a later group have no
            // effect.
            inEntry = line == "[Desktop Entry]";
            sawEntry = sawEntry || inEntry;
            continue;
        }
        std::string_view key, value;
        if (!inEntry || !splitEntry(line, key, value))
            continue;
        // Either key settles the answer at once, whatever lines follow.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return LoginItemState::off;
    }
    return sawEntry ? LoginItemState::on : LoginItemState::off;
}

void SystemLoginItems::set(bool on)
{
    // This check stands outside the try block, since the catch below would turn its error into the
    // kind "failed". Switching off is allowed even when translocated.
    if (on && AppPlacements::isTranslocated(bundle_))
        throw LoginItemError(LoginItemError::Kind::translocated);
    try {
        if (on) {
            fs::create_directories(file_.parent_path());
            FileUtil::writePrivateFile(file_, "[Desktop Entry]\n"
                                              "Type=Application\n"
                                              "Name=Velmora\n"
                                              "Exec=" +
                                                  execValue(bundle_) +
                                                  "\n"
                                                  "X-GNOME-Autostart-enabled=true\n");
        } else {
            // Removing a file that is not there is no error, so switching off twice succeeds.
            fs::remove(file_);
        }
    } catch (const std::exception&) {
        // The system's own reason is not passed on: the interface has one note for every refusal.
        throw LoginItemError(LoginItemError::Kind::failed);
    }
}

void SystemLoginItems::openSettings()
{
    std::error_code ec;
    // A failure to create the folder is ignored, and the opener is still called with the path.
    fs::create_directories(file_.parent_path(), ec);
    if (openFolder_)
        openFolder_(file_.parent_path());
}

void FakeLoginItems::set(bool on)
{
    if (on && translocated)
        throw LoginItemError(LoginItemError::Kind::translocated);
    // The final state is worked out first and stored once, so a reader on another thread sees no
    // value in between.
    state_ = !on ? LoginItemState::off : awaitsApproval ? LoginItemState::needsApproval : LoginItemState::on;
}

} // namespace velmora
