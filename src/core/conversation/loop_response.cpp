#include "core/conversation/loop_response.hpp"

#include <cstdio>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/text/text.hpp"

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

// Bytes that are not UTF-8 become U+FFFD, so the body is always valid UTF-8. (A UTF-8 text cannot
// carry a lone surrogate; the decoder reads an encoded one as malformed too.)
void appendString(std::string& out, std::string_view s)
{
    out += '"';
    std::size_t pos = 0;
    while (pos < s.size()) {
        const auto byte = static_cast<unsigned char>(s[pos]);
        if (byte >= 0x80) {
            Text::appendUtf8(out, Text::nextScalar(s, pos));
            continue;
        }
        ++pos;
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (byte < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", byte);
                out += buf;
            } else {
                out += static_cast<char>(byte);
            }
        }
    }
    out += '"';
}

void appendMember(std::string& out, std::string_view key, std::string_view value, bool last = false)
{
    appendString(out, key);
    out += ':';
    appendString(out, value);
    if (!last)
        out += ',';
}

[[noreturn]] void badValue(const nlohmann::json& j, std::string_view key)
{
    throw nlohmann::json::type_error::create(
        302, "loop response has an unknown \"" + std::string(key) + "\": " + j.at(key).dump(), &j);
}

} // namespace

std::string LoopResponse::body() const
{
    std::string out;
    out.reserve(say.size() + ask.size() + run.size() + 64);
    out += '{';
    appendMember(out, "say", say);
    appendMember(out, "ask", ask);
    appendMember(out, "mode", modeText(mode));
    appendMember(out, "next", nextText(next));
    appendMember(out, "run", run, true);
    out += '}';
    return out;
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
