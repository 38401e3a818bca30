/*
 * Finds the Shortcut file in a folder and tells whether it is signed. The names are collected and
 * sorted first, then searched once for each kind, signed names first. The ending of the name
 * decides the order of preference, but the file's first bytes decide the signed flag.
 */
#include "ui/shortcut_file.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/shortcut/signer.hpp"
#include "core/store/file_util.hpp"

namespace velmora::ShortcutFile {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view signedEnding = ".shortcut";
constexpr std::string_view unsignedEnding = ".unsigned.shortcut";

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

bool isSigned(const fs::path& file)
{
    try {
        const auto head = FileUtil::readHead(file, Signer::signedMark.size());
        return head && *head == Signer::signedMark;
    } catch (const std::exception&) {
        return false;  // a FIFO, a device or a folder in its place is no signed file
    }
}

std::optional<Found> find(const fs::path& dir)
{
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return std::nullopt;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::nullopt;
        // The extension is only the last part, so this takes in "Ask.unsigned.shortcut" as well as
        // "Ask.shortcut".
        if (it->path().extension() == signedEnding)
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    const auto pick = [&](bool wantSigned) -> std::optional<Found> {
        for (const auto& name : names) {
            const bool isUnsigned = endsWith(name, unsignedEnding);
            // Equal flags mean the wrong kind: "Ask.unsigned.shortcut" is passed over while a
            // signed one is wanted.
            if (isUnsigned == wantSigned)
                continue;
            Found found;
            found.file = dir / name;
            found.name = name.substr(0, name.size() - (isUnsigned ? unsignedEnding : signedEnding).size());
            // A "*.shortcut" file without the mark is still returned, with the flag false, and
            // still comes before an unsigned name.
            found.isSigned = !isUnsigned && isSigned(found.file);
            return found;
        }
        return std::nullopt;
    };
    if (auto found = pick(true))
        return found;
    return pick(false);
}

} // namespace velmora::ShortcutFile
