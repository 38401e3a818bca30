#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// Reads HTTP/1.0 and HTTP/1.1 requests off a connection's bytes (llhttp underneath), stopping after
// each head and each message end so the connection decides what comes next. Holds the limits on the
// request line and the header fields; only the fields the gateway uses are kept.
class RequestParser {
public:
    static constexpr std::size_t maxFieldBytes = 81920;  // one header field, name and value; also the request line
    static constexpr std::size_t maxHeaderBytes = 81920; // all header fields together
    static constexpr std::size_t maxFields = 1000;

    struct Head {
        std::string method;
        std::string target;
        std::string token;          // first X-Velmora-Token value, empty when there is none
        bool hasToken = false;
        bool expectContinue = false; // "Expect: 100-continue" (ignored from HTTP/1.0 clients)
        bool keepAlive = true;       // the client allows another request on the connection
        int versionMinor = 1;        // HTTP/1.<minor>
    };

    enum class Step {
        more,   // every byte given was taken; more are needed
        head,   // a request's head is complete (head())
        end,    // the request's message is complete; the next feed starts the next request
        failed, // the bytes are not an acceptable request: answer failureStatus() and close
    };

    struct Result {
        Step step;
        std::size_t used; // bytes taken from the input
    };

    RequestParser();
    ~RequestParser();
    RequestParser(const RequestParser&) = delete;
    RequestParser& operator=(const RequestParser&) = delete;

    // Parses from the start of `bytes`, which continue where the last call's `used` ended. Body bytes
    // are collected for takeBody().
    Result feed(std::string_view bytes);

    // True from a request's first byte until its message ends.
    bool inMessage() const;
    const Head& head() const;
    // Body bytes parsed since the last call (chunked framing removed).
    std::string takeBody();
    bool hasBody() const;
    // 400 for a malformed request, 414 for a request line past the limit, 431 for header fields past
    // theirs, 505 for an HTTP version other than 1.0 and 1.1.
    int failureStatus() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace velmora
