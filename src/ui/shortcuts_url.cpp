/*
 * Both links come from one builder, which returns a link only if it also parses as a URL.
 */
#include "ui/shortcuts_url.hpp"

#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace velmora::ShortcutsURL {

std::optional<std::string> url(std::string_view action, std::string_view name)
{
    if (!Text::isValidUtf8(name))
        return std::nullopt;
    std::string out = "shortcuts://" + std::string(action) + "?name=" + Url::percentEncode(name);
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
