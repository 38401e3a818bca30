/*
 * Implements the bot client's error value, finds its kind inside a stored exception and turns
 * kinds into text and back.
 */
#include "core/bot/bdk_error.hpp"

#include <cstring>

namespace velmora {

BdkError::BdkError(std::string message, Kind kind, std::optional<std::int64_t> status)
    : Error(message)
    , kind_(kind)
    , status_(status)
{
}

bool BdkError::operator==(const BdkError& other) const
{
    // what() returns a C string, so the texts are compared rather than the pointers.
    return std::strcmp(what(), other.what()) == 0 && kind_ == other.kind_ && status_ == other.status_;
}

std::optional<BdkError::Kind> bdkKind(const std::exception_ptr& failure)
{
    if (!failure)
        return std::nullopt;
    // The type behind an exception_ptr shows only on rethrowing; the exception never leaves this
    // function.
    try {
        std::rethrow_exception(failure);
    } catch (const BdkError& e) {
        return e.kind();
    } catch (...) {
        return std::nullopt;
    }
}

std::string_view rawValue(BdkError::Kind kind)
{
    switch (kind) {
    case BdkError::Kind::auth:
        return "auth";
    case BdkError::Kind::upstream:
        return "upstream";
    case BdkError::Kind::network:
        return "network";
    case BdkError::Kind::request:
        return "request";
    }
    return "";
}

std::optional<BdkError::Kind> bdkErrorKindFrom(std::string_view raw)
{
    using K = BdkError::Kind;
    // Going through rawValue keeps both directions in step; a new kind must join this list too.
    for (K k : { K::auth, K::upstream, K::network, K::request })
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}

} // namespace velmora
