#include "ui/shortcut_file.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "core/shortcut/signer.hpp"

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
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<char, Signer::signedMark.size()> head{};
    std::size_t got = 0;
    while (got < head.size()) {
        const auto n = ::read(fd, head.data() + got, head.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got == head.size() && std::memcmp(head.data(), Signer::signedMark.data(), head.size()) == 0;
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
        if (it->path().extension() == signedEnding)
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    const auto pick = [&](bool wantSigned) -> std::optional<Found> {
        for (const auto& name : names) {
            const bool isUnsigned = endsWith(name, unsignedEnding);
            if (isUnsigned == wantSigned)
                continue;
            Found found;
            found.file = dir / name;
            found.name = name.substr(0, name.size() - (isUnsigned ? unsignedEnding : signedEnding).size());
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
