/*
 * Sits between the HTTP server and the voice handler. A parsed head and a body source become a
 * request whose body is read only when the handler asks for it. The handler then runs under a
 * catch-all, and its answer is turned into header fields fit to send. The handler, set at
 * construction, is the only state kept from one request to the next.
 */
#include "gateway/voice_responder.hpp"

#include <utility>

#include "core/text/text.hpp"

namespace velmora {

namespace {

bool isControl(char c)
{
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass as control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// A field value as HTTP allows it: no line break can start a field (or a response) of its own.
std::string cleanValue(std::string_view value)
{
    const auto edge = [](char c) { return c == ' ' || isControl(c); };
    while (!value.empty() && edge(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && edge(value.back()))
        value.remove_suffix(1);
    std::string out(value);
    // Each control character becomes one space, so "a\r\nb" turns into "a", two spaces and "b".
    for (char& c : out)
        if (isControl(c))
            c = ' ';
    return out;
}

void setField(HTTPHeaders& fields, std::string name, std::string value)
{
    auto kept = fields.end();
    for (auto it = fields.begin(); it != fields.end();) {
        if (!Text::equalsAsciiIgnoringCase(it->first, name)) {
            ++it;
        } else if (kept == fields.end()) {
            kept = it++;
        } else {
            // Erases only behind the kept field, which therefore still marks the first match.
            it = fields.erase(it);
        }
    }
    if (kept == fields.end())
        fields.emplace_back(std::move(name), std::move(value));
    else
        *kept = {std::move(name), std::move(value)};
}

std::string normalAddress(std::string address)
{
    for (char& c : address)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (const auto zone = address.find('%'); zone != std::string::npos)
        address.resize(zone);
    if (address.starts_with("::ffff:"))
        address.erase(0, 7);
    return address;
}

// A plain function with the box as a parameter, so the coroutine frame owns a share of it for the
// whole read, even if the request is destroyed meanwhile.
asio::awaitable<std::optional<std::string>> readThrough(std::shared_ptr<BodyBox> box, std::int64_t max)
{
    co_return co_await box->read(max);
}

} // namespace

VoiceResponder::VoiceResponder(VoiceHandler handler) : handler_(std::move(handler)) {}

VoiceRequest VoiceResponder::request(const RequestParser::Head& head, std::unique_ptr<BodySource> body,
                                     std::shared_ptr<CancelSignal> signal, bool here)
{
    VoiceRequest request;
    request.method = head.method;
    request.target = head.target.empty() ? "/" : head.target;
    request.token = head.token;
    // Shared because a std::function must be copyable, which a captured unique_ptr would prevent.
    auto box = std::make_shared<BodyBox>(std::move(body));
    request.readBody = [box](std::int64_t max) { return readThrough(box, max); };
    request.signal = std::move(signal);
    request.here = here;
    return request;
}

asio::awaitable<VoiceResponse> VoiceResponder::respond(VoiceRequest request) const
{
    try {
        co_return co_await handler_(std::move(request));
    } catch (...) {
    }
    VoiceResponse failed;
    failed.status = 500;
    co_return failed;
}

HTTPHeaders VoiceResponder::fields(const VoiceResponse& response, std::string_view connection)
{
    HTTPHeaders out;
    out.reserve(response.headers.size() + 2);
    // The map keeps its names in plain byte order already.
    for (const auto& [name, value] : response.headers)
        if (isHTTPToken(name))
            setField(out, name, cleanValue(value));
    // A value passed by the caller wins over the response's own wish to close.
    if (connection.empty() && response.close)
        connection = "close";
    // Goes through setField, so it replaces a Connection field the response brought along.
    if (!connection.empty())
        setField(out, "Connection", std::string(connection));
    if (!findHeader(out, "content-length"))
        out.emplace_back("Content-Length", std::to_string(response.body.size()));
    return out;
}

bool VoiceResponder::isThisMac(const std::optional<std::string>& remote, const std::optional<std::string>& local)
{
    if (!remote)
        return false;
    const std::string caller = normalAddress(*remote);
    if (caller == "::1" || caller.starts_with("127."))
        return true;
    // Covers a caller using the machine's own network address, where both ends match; an unknown
    // local address gives false.
    return local && caller == normalAddress(*local);
}

} // namespace velmora
