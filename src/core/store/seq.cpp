/*
 * Parses, orders and hashes decimal integers of any length without converting them to a machine
 * integer. Parsing strips leading zeros and the sign of zero, so each number has one stored form,
 * and equality, ordering and hashing rely on that.
 */
#include "core/store/seq.hpp"

#include <functional>

#include "core/hash_mix.hpp"

namespace velmora {

std::optional<Seq> Seq::from(std::string_view text)
{
    bool negative = false;
    if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    const auto first = text.find_first_not_of('0');
    // "-000" becomes plain 0; a negative zero would otherwise order below 0.
    if (first == std::string_view::npos)
        return Seq(false, "0");
    return Seq(negative, std::string(text.substr(first)));
}

Seq Seq::parse(std::string_view text)
{
    auto seq = from(text);
    if (!seq)
        throw SeqError();
    return std::move(*seq);
}

std::strong_ordering Seq::operator<=>(const Seq& other) const
{
    if (negative_ != other.negative_)
        return negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    // With no leading zeros, more digits mean a larger magnitude, so 10 beats 9 by length; only
    // equal lengths compare as text.
    std::strong_ordering magnitude = digits_.size() <=> other.digits_.size();
    if (magnitude == std::strong_ordering::equal)
        magnitude = digits_.compare(other.digits_) <=> 0;
    // Among negatives the larger magnitude is the smaller number.
    if (negative_)
        return 0 <=> magnitude;
    return magnitude;
}

std::size_t SeqHash::operator()(const Seq& s) const
{
    std::size_t h = std::hash<bool>{}(s.negative());
    hashMix(h, s.digits());
    return h;
}

} // namespace velmora
