/*
 * Keeps the links in a map by id and sweeps out expired ones at the start of create, take and
 * count, so no timer is needed. Dropping by token or dropping everything does not look at the
 * clock.
 */
#include "gateway/downloads.hpp"

#include <algorithm>
#include <utility>

#include "core/store/file_util.hpp"
#include "core/store/random.hpp"

namespace velmora {

Downloads::Downloads(double ttlMs, Clock now) : now_(now ? std::move(now) : Clock(FileUtil::nowMs)), ttlMs_(ttlMs) {}

void Downloads::prune()
{
    const double now = now_();
    // A link whose expiry equals now goes too; the negated test also drops an expiry that is not a
    // number.
    std::erase_if(links_, [now](const auto& entry) { return !(entry.second.expiresAt > now); });
}

Downloads::Created Downloads::create(std::filesystem::path file, std::string name, std::string tokenId)
{
    prune();
    // 16 bytes are 128 bits, which take 22 base64url characters without padding: the length
    // isLinkId asks for.
    std::string id = Random::base64url(16);
    const double expiresAt = now_() + ttlMs_;
    links_.insert_or_assign(id, Link{std::move(file), std::move(name), std::move(tokenId), expiresAt});
    return {std::move(id), expiresAt};
}

std::optional<Downloads::Link> Downloads::take(std::string_view id)
{
    prune();
    if (!isLinkId(id))
        return std::nullopt;
    const auto it = links_.find(std::string(id));
    if (it == links_.end())
        return std::nullopt;
    // Moved out first, because erasing destroys the entry.
    Link link = std::move(it->second);
    links_.erase(it);
    return link;
}

void Downloads::dropToken(std::string_view tokenId)
{
    std::erase_if(links_, [tokenId](const auto& entry) { return entry.second.tokenId == tokenId; });
}

void Downloads::dropAll()
{
    links_.clear();
}

std::size_t Downloads::count()
{
    prune();
    return links_.size();
}

bool Downloads::isLinkId(std::string_view text)
{
    return text.size() == 22 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_';
           });
}

} // namespace velmora
