#pragma once

#include <string>
#include <utility>

namespace velmora {

// A bot's reply-style choice. In config.json: key left out = standard, null = none, a string = custom.
struct StyleHint {
    enum class Kind { custom, standard, none };

    Kind kind = Kind::standard;
    std::string text; // only for custom

    static StyleHint custom(std::string text) { return {Kind::custom, std::move(text)}; }
    static StyleHint standard() { return {Kind::standard, {}}; }
    static StyleHint none() { return {Kind::none, {}}; }

    bool operator==(const StyleHint&) const = default;
};

} // namespace velmora
