#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// The answer to one step of a loop Shortcut: what to say, how to listen next, whether the run goes on.
struct LoopResponse {
    enum class Mode {
        v1, // speak `say`, then listen with `ask` as the prompt
        v2, // listen with `say` itself as the prompt
    };
    enum class Next { listen, end };

    std::string say;
    std::string ask;
    Mode mode;
    Next next;
    std::string run; // the run's id, empty for a reply that belongs to no run

    bool operator==(const LoopResponse&) const = default;

    // The HTTP reply body: compact JSON with the members in fixed order and only the escapes JSON
    // needs (no "\/", no "\uXXXX" for non-ASCII text).
    std::string body() const;
};

// JSON coder: all five keys are required; an unknown mode or next does not decode.
void to_json(nlohmann::json& j, const LoopResponse& r);
void from_json(const nlohmann::json& j, LoopResponse& r);

} // namespace velmora
