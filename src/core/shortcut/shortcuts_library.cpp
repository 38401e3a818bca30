/*
 * Gets shortcut names from a blocking command run on the worker pool, cuts the output into lines
 * and compares names in Unicode NFC form. The output is decoded and encoded again before it is
 * split, so the parser reads valid UTF-8. No state is kept here: the caller passes the resulting
 * names to the two lookups.
 */
#include "core/shortcut/shortcuts_library.hpp"

#include <algorithm>

#include "core/async/worker_pool.hpp"
#include "core/shortcut/process.hpp"
#include "core/text/text.hpp"

namespace velmora::ShortcutsLibrary {

namespace {

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlank(std::string_view line)
{
    for (std::size_t pos = 0; pos < line.size();)
        if (!Text::isSpaceOrTab(Text::nextScalar(line, pos)))
            return false;
    return true;
}

} // namespace

asio::awaitable<std::optional<std::vector<std::string>>> list(std::string command)
{
    auto out = co_await WorkerPool::run<std::optional<std::string>>(
        [command = std::move(command)] { return Process::output(command, {"list"}); });
    if (!out)
        co_return std::nullopt;
    // ICU's decoding puts U+FFFD for each ill-formed sequence.
    co_return parse(Text::toUtf8(Text::toUnicode(*out)));
}

std::vector<std::string> parse(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        // nextScalar moves pos past the scalar it returns, so `at` still marks the end of the
        // line. In "A\r\nB" the LF closes an empty line, which is dropped, so CR LF yields no
        // extra name.
        if (!isLineBreak(Text::nextScalar(text, pos)))
            continue;
        const std::string_view line = text.substr(start, at - start);
        if (!line.empty() && !isBlank(line))
            names.emplace_back(line);
        start = pos;
    }
    const std::string_view last = text.substr(start);
    if (!last.empty() && !isBlank(last))
        names.emplace_back(last);
    return names;
}

bool has(const std::vector<std::string>& names, std::string_view name)
{
    const std::string wanted = Text::nfc(name);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return Text::nfc(n) == wanted; });
}

std::vector<std::string> renamedCopies(const std::vector<std::string>& names, std::string_view name)
{
    const std::string prefix = Text::nfc(name) + " ";
    std::vector<std::string> copies;
    for (const std::string& n : names) {
        const std::string composed = Text::nfc(n);
        // For "Ask" the prefix is "Ask ", so "Ask 2" leaves "2" and "Ask 2b" fails the digit test.
        // An entry equal to the prefix must be refused here, since all_of accepts an empty range.
        if (!composed.starts_with(prefix) || composed.size() == prefix.size())
            continue;
        const std::string_view number = std::string_view(composed).substr(prefix.size());
        if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            copies.push_back(n);
    }
    return copies;
}

} // namespace velmora::ShortcutsLibrary
