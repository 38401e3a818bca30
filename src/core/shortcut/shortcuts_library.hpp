#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

// The names of the user's Shortcuts, listed by the Shortcuts command-line tool, and the two
// questions asked of them: is a Shortcut there, and under which renamed copies.
namespace velmora::ShortcutsLibrary {

// `command list` run on the worker pool: the names in the tool's order, or none when the tool
// cannot be started or ends with a status other than 0. Bytes that are not UTF-8 become U+FFFD.
asio::awaitable<std::optional<std::vector<std::string>>> list(std::string command);

// The lines of the tool's output (split at every line break, CR LF counting as one) that are not
// blank, exactly as written: spaces around a name are kept.
std::vector<std::string> parse(std::string_view text);

// Whether some entry equals `name` as canonically equivalent text.
bool has(const std::vector<std::string>& names, std::string_view name);

// The entries, as listed, that the Shortcuts app made of `name` when it was taken: the name, one
// space and one or more ASCII digits ("Ask 2").
std::vector<std::string> renamedCopies(const std::vector<std::string>& names, std::string_view name);

} // namespace velmora::ShortcutsLibrary
