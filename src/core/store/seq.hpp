#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace velmora {

class SeqError : public Error {
public:
    SeqError() : Error("Vare Zid returned a malformed sequence number") {}
};

// A history sequence number of any length, kept as sign and normalised digits, never as an integer.
class Seq {
public:
    // None when the text is not an optional "-" followed by ASCII digits.
    static std::optional<Seq> from(std::string_view text);
    // Throws SeqError instead of giving none.
    static Seq parse(std::string_view text);

    bool negative() const { return negative_; }
    const std::string& digits() const { return digits_; }
    std::string description() const { return negative_ ? "-" + digits_ : digits_; }

    bool operator==(const Seq&) const = default;
    std::strong_ordering operator<=>(const Seq& other) const;

private:
    Seq(bool negative, std::string digits) : negative_(negative), digits_(std::move(digits)) {}
    bool negative_ = false;
    std::string digits_ = "0";
};

struct SeqHash {
    std::size_t operator()(const Seq& s) const;
};

} // namespace velmora
