#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/bot/bdk_client.hpp"
#include "core/bot/http_transport.hpp"
#include "core/store/service_address.hpp"

namespace velmora {

// The bot service client over HTTP. An immutable value: copies share the transport, calls may run
// concurrently. Each exchange is bounded by callTimeoutMs; every failure but the caller's own
// cancellation becomes a BdkError.
class HTTPBdkClient : public BdkClient {
public:
    // The service's public sessions address.
    static constexpr std::string_view defaultBaseURL = ServiceAddress::sessions;
    // The largest answer read; a larger one fails as "response too large" (kind network).
    static constexpr std::size_t maxResponseBytes = 4 * 1024 * 1024;

    HTTPBdkClient(std::string key, std::string baseURL, std::shared_ptr<HTTPTransport> transport,
                  std::int64_t callTimeoutMs);

    asio::awaitable<NamedSession> getOrCreateSession(std::string name) override;
    asio::awaitable<HistoryPage> getEntries(std::string sessionId, std::string afterUpdatedSeq) override;
    asio::awaitable<SendResult> sendMessage(std::string sessionId, std::string messageId, std::string text) override;
    asio::awaitable<std::unique_ptr<HistoryPage>> getEntriesOnHeap(std::string sessionId, std::string afterUpdatedSeq) override;
    // The exchange is raced against the caller's cancellation.
    bool returnsWhenCancelled() const override { return true; }

    const std::string& baseURL() const { return baseURL_; }
    std::int64_t callTimeoutMs() const { return callTimeoutMs_; }

    // One path segment or query value: every UTF-8 byte outside encodeURIComponent's unreserved set
    // as %XX (upper-case hex); invalid UTF-8 gives an empty segment.
    static std::string encodeSegment(std::string_view text);
    // The path without its query, the only form of a path a message shows.
    static std::string redact(std::string_view path);

private:
    // A body's fields, in the order of their names.
    using Fields = std::initializer_list<std::pair<std::string_view, std::string_view>>;
    static std::string json(Fields fields);
    // `body` is the request's JSON text, when it has one.
    template <class T>
    asio::awaitable<T> call(const char* method, std::string path, std::optional<std::string> body) const;
    // The transport's exchange of the request, not yet awaited.
    asio::awaitable<HTTPResponse> exchange(const char* method, const std::string& path, std::optional<std::string>&& body) const;
    HTTPRequest request(const char* method, const std::string& path, std::optional<std::string> body) const;
    static std::string entriesPath(std::string_view sessionId, std::string_view afterUpdatedSeq);
    // The failure of an exchange that brought no answer: the caller's cancellation, or a network error.
    [[noreturn]] static void failed(const std::exception_ptr& failure, bool cancelled, const char* method, const std::string& path);
    // The call's value from the service's answer, or its error.
    template <class T>
    static T answer(const HTTPResponse& response, const char* method, const std::string& path);
    // How a message names the call.
    static std::string what(const char* method, const std::string& path);

    std::string key_;
    std::string baseURL_;
    std::shared_ptr<HTTPTransport> transport_;
    std::int64_t callTimeoutMs_;
    // Worked out once: whether the calls' URLs need no check of their own.
    bool basePassesForEveryCall_;
};

} // namespace velmora
