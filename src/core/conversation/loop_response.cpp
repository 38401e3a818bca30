/*
 * Converts a loop reply to JSON text for the HTTP body and to and from a JSON value. Both encoders
 * take their words for mode and next from the same two helpers, and the decoder accepts exactly
 * those words.
 */
#include "core/conversation/loop_response.hpp"

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

std::string_view modeText(LoopResponse::Mode m)
{
    return m == LoopResponse::Mode::v1 ? "v1" : "v2";
}

std::string_view nextText(LoopResponse::Next n)
{
    return n == LoopResponse::Next::listen ? "listen" : "end";
}

[[noreturn]] void badValue(const nlohmann::json& j, std::string_view key)
{
    throw nlohmann::json::type_error::create(
        302, "loop response has an unknown \"" + std::string(key) + "\": " + j.at(key).dump(), &j);
}

} // namespace

std::string LoopResponse::body() const
{
    // An ordered object keeps this insertion order; the plain type used in `to_json` sorts its
    // keys.
    const nlohmann::ordered_json j{
        {"say", say}, {"ask", ask}, {"mode", modeText(mode)}, {"next", nextText(next)}, {"run", run}};
    // Bytes that are not UTF-8 become U+FFFD, so the body is always valid UTF-8.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void to_json(nlohmann::json& j, const LoopResponse& r)
{
    j = nlohmann::json{{"say", r.say},
                       {"ask", r.ask},
                       {"mode", modeText(r.mode)},
                       {"next", nextText(r.next)},
                       {"run", r.run}};
}

void from_json(const nlohmann::json& j, LoopResponse& r)
{
    // Decoded into a local first, so `r` stays unchanged when a key is missing or a value is
    // refused. Mode and next have no default, so each branch must set them or throw.
    LoopResponse out;
    out.say = j.at("say").get<std::string>();
    out.ask = j.at("ask").get<std::string>();
    const auto mode = j.at("mode").get<std::string>();
    if (mode == "v1")
        out.mode = LoopResponse::Mode::v1;
    else if (mode == "v2")
        out.mode = LoopResponse::Mode::v2;
    else
        badValue(j, "mode");
    const auto next = j.at("next").get<std::string>();
    if (next == "listen")
        out.next = LoopResponse::Next::listen;
    else if (next == "end")
        out.next = LoopResponse::Next::end;
    else
        badValue(j, "next");
    out.run = j.at("run").get<std::string>();
    r = std::move(out);
}

} // namespace velmora
