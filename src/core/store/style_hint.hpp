#pragma once

#include <string>
#include <utility>

namespace velmora {

// How the spoken-style instruction is worded for a bot. Stored by presence: a missing "style"
// is standard, null is none, a string (even empty) is custom.
struct StyleHint {
    enum class Kind { custom, standard, none };
    Kind kind = Kind::standard;
    std::string text;  // only for custom

    static StyleHint custom(std::string text) { return {Kind::custom, std::move(text)}; }
    static StyleHint standard() { return {Kind::standard, {}}; }
    static StyleHint none() { return {Kind::none, {}}; }

    bool operator==(const StyleHint& other) const
    {
        return kind == other.kind && (kind != Kind::custom || text == other.text);
    }
};

} // namespace velmora
