#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

namespace velmora {

// The body of one request, chunk by chunk as it arrives.
class BodySource {
public:
    virtual ~BodySource() = default;
    // The next chunk, or none at the body's end. Fails when the connection breaks or the body is
    // malformed.
    virtual asio::awaitable<std::optional<std::string>> next() = 0;
};

// A request's body, read on demand and never held beyond a limit.
class BodyBox {
public:
    explicit BodyBox(std::unique_ptr<BodySource> body);

    // The whole body, or none as soon as the next chunk would take it past `max` bytes: what was read
    // is dropped and the rest stays unread. A body of exactly `max` bytes is returned whole. The
    // source's failures pass on. The body can be read once; a second read fails.
    asio::awaitable<std::optional<std::string>> read(std::int64_t max);

private:
    std::unique_ptr<BodySource> body_;
    bool taken_ = false;
};

} // namespace velmora
