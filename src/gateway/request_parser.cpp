#include "gateway/request_parser.hpp"

#include <llhttp.h>

#include "core/bot/http_transport.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

// Header fields whose values the gateway reads; every other value is only counted.
enum class Field { other, token, expect };

constexpr std::string_view tokenField = "x-velmora-token";
constexpr std::string_view expectField = "expect";
// Longest name worth keeping for the comparison above.
constexpr std::size_t keptNameBytes = 16;

std::string_view trimOws(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

} // namespace

struct RequestParser::Impl {
    llhttp_settings_t settings{};
    llhttp_t parser{};
    Head head;
    std::string body;
    bool inMessage = false;
    bool headDone = false; // fields read from now on are trailers, after the head was handed on
    bool paused = false;
    bool failed = false;
    int status = 0; // set by a callback that refuses the request
    Step pausedAt = Step::more;

    // The header field being read.
    std::string name;
    std::size_t nameBytes = 0;
    std::size_t fieldBytes = 0;
    std::string value;
    std::size_t headerBytes = 0;
    std::size_t fields = 0;

    static Impl& of(llhttp_t* p) { return *static_cast<Impl*>(p->data); }

    int refuse(int code)
    {
        status = code;
        return HPE_USER;
    }

    Field field() const
    {
        if (headDone)
            return Field::other;
        if (nameBytes == tokenField.size() && Text::equalsAsciiIgnoringCase(name, tokenField))
            return Field::token;
        if (nameBytes == expectField.size() && Text::equalsAsciiIgnoringCase(name, expectField))
            return Field::expect;
        return Field::other;
    }

    // Counts header bytes against both limits.
    int count(std::size_t n)
    {
        fieldBytes += n;
        headerBytes += n;
        if (fieldBytes > maxFieldBytes || headerBytes > maxHeaderBytes)
            return refuse(431);
        return 0;
    }

    Impl()
    {
        llhttp_settings_init(&settings);
        settings.on_message_begin = [](llhttp_t* p) {
            auto& s = of(p);
            s.inMessage = true;
            s.headDone = false;
            s.head = Head{};
            s.body.clear(); // what the last request's handler left unread is not this one's
            s.headerBytes = 0;
            s.fields = 0;
            return 0;
        };
        settings.on_url = [](llhttp_t* p, const char* at, std::size_t n) {
            auto& s = of(p);
            const std::size_t method = std::string_view(llhttp_method_name(static_cast<llhttp_method_t>(p->method))).size();
            if (method + s.head.target.size() + n > maxFieldBytes)
                return s.refuse(414);
            s.head.target.append(at, n);
            return 0;
        };
        settings.on_header_field = [](llhttp_t* p, const char* at, std::size_t n) {
            auto& s = of(p);
            // llhttp lets a space into a field name ("Bad Name", "Name :"); a server must refuse it.
            if (n > 0 && !isHTTPToken(std::string_view(at, n)))
                return s.refuse(400);
            if (s.nameBytes + n <= keptNameBytes)
                s.name.append(at, n);
            s.nameBytes += n;
            return s.count(n);
        };
        settings.on_header_field_complete = [](llhttp_t* p) {
            auto& s = of(p);
            if (++s.fields > maxFields)
                return s.refuse(431);
            return 0;
        };
        settings.on_header_value = [](llhttp_t* p, const char* at, std::size_t n) {
            auto& s = of(p);
            if (const int refused = s.count(n))
                return refused;
            if (s.field() != Field::other)
                s.value.append(at, n);
            return 0;
        };
        settings.on_header_value_complete = [](llhttp_t* p) {
            auto& s = of(p);
            const std::string_view value = trimOws(s.value);
            switch (s.field()) {
            case Field::token:
                if (!s.head.hasToken) {
                    s.head.token = value;
                    s.head.hasToken = true;
                }
                break;
            case Field::expect:
                s.head.expectContinue = Text::equalsAsciiIgnoringCase(value, "100-continue");
                break;
            case Field::other:
                break;
            }
            s.name.clear();
            s.value.clear();
            s.nameBytes = 0;
            s.fieldBytes = 0;
            return 0;
        };
        settings.on_headers_complete = [](llhttp_t* p) {
            auto& s = of(p);
            // HTTP/0.9 has no head to answer with, and HTTP/2 does not start like this.
            if (p->http_major != 1 || p->http_minor > 1)
                return s.refuse(505);
            s.head.method = llhttp_method_name(static_cast<llhttp_method_t>(p->method));
            s.head.versionMinor = p->http_minor;
            // An HTTP/1.0 client knows no interim answer and sends its body regardless.
            if (p->http_minor == 0)
                s.head.expectContinue = false;
            s.headDone = true;
            // An upgrade (or CONNECT) hands the connection to another protocol: this server has none,
            // so the connection ends after the answer.
            s.head.keepAlive = llhttp_should_keep_alive(p) != 0 && p->upgrade == 0;
            s.pausedAt = Step::head;
            return static_cast<int>(HPE_PAUSED);
        };
        settings.on_body = [](llhttp_t* p, const char* at, std::size_t n) {
            of(p).body.append(at, n);
            return 0;
        };
        settings.on_message_complete = [](llhttp_t* p) {
            auto& s = of(p);
            s.inMessage = false;
            s.pausedAt = Step::end;
            return static_cast<int>(HPE_PAUSED);
        };
        llhttp_init(&parser, HTTP_REQUEST, &settings);
        parser.data = this;
    }
};

RequestParser::RequestParser() : impl_(std::make_unique<Impl>()) {}

RequestParser::~RequestParser() = default;

RequestParser::Result RequestParser::feed(std::string_view bytes)
{
    Impl& s = *impl_;
    if (s.failed)
        return {Step::failed, 0};
    if (s.paused) {
        llhttp_resume(&s.parser);
        s.paused = false;
    }
    const llhttp_errno_t error = llhttp_execute(&s.parser, bytes.data(), bytes.size());
    if (error == HPE_OK)
        return {Step::more, bytes.size()};
    const char* stop = llhttp_get_error_pos(&s.parser);
    const std::size_t used = stop ? static_cast<std::size_t>(stop - bytes.data()) : 0;
    if (error == HPE_PAUSED) {
        s.paused = true;
        return {s.pausedAt, used};
    }
    // After an upgrade's message the rest belongs to the other protocol; keepAlive is already off.
    if (error == HPE_PAUSED_UPGRADE)
        return {Step::more, bytes.size()};
    s.failed = true;
    if (s.status == 0)
        s.status = 400;
    return {Step::failed, used};
}

bool RequestParser::inMessage() const
{
    return impl_->inMessage;
}

const RequestParser::Head& RequestParser::head() const
{
    return impl_->head;
}

std::string RequestParser::takeBody()
{
    std::string out;
    out.swap(impl_->body);
    return out;
}

bool RequestParser::hasBody() const
{
    return !impl_->body.empty();
}

int RequestParser::failureStatus() const
{
    return impl_->status;
}

} // namespace velmora
