#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace velmora {

// The one error of the bot service client. The message names the method and the path without its
// query, never the API key nor a response body.
class BdkError : public Error {
public:
    enum class Kind {
        auth,     // the service refused the key (401, 403)
        upstream, // the service is overloaded or failing, or answered 2xx with an unexpected body
        network,  // no HTTP answer in time
        request,  // the request itself was wrong
    };

    BdkError(std::string message, Kind kind, std::optional<std::int64_t> status = std::nullopt);

    Kind kind() const { return kind_; }
    std::optional<std::int64_t> status() const { return status_; }
    const char* logName() const noexcept override { return "BdkError"; }

    bool operator==(const BdkError& other) const;

private:
    Kind kind_;
    std::optional<std::int64_t> status_;
};

// The kind of the BdkError held in `failure`; none for any other error.
std::optional<BdkError::Kind> bdkKind(const std::exception_ptr& failure);

std::string_view rawValue(BdkError::Kind kind);
// Exactly the four raw values, case-sensitive.
std::optional<BdkError::Kind> bdkErrorKindFrom(std::string_view raw);

} // namespace velmora
