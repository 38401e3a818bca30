#include "ui/shortcuts_url.hpp"

#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace velmora::ShortcutsURL {

namespace {

bool keptAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

std::optional<std::string> url(std::string_view action, std::string_view name)
{
    if (!Text::isValidUtf8(name))
        return std::nullopt;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "shortcuts://";
    out += action;
    out += "?name=";
    for (unsigned char c : name) {
        if (keptAsIs(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    if (!Url::split(out))
        return std::nullopt;
    return out;
}

std::optional<std::string> open(std::string_view name)
{
    return url("open-shortcut", name);
}

std::optional<std::string> run(std::string_view name)
{
    return url("run-shortcut", name);
}

} // namespace velmora::ShortcutsURL
