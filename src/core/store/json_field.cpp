/*
 * Checks JSON values and converts them to C++ types. The strict readers throw
 * std::invalid_argument on a wrong type, where the lenient ones return nothing. Every read by key
 * goes through member(), which decides what counts as absent; the required readers then throw on
 * absence, and the optional ones pass it on as nullopt but still check the type of a value that is
 * there.
 */
#include "core/store/json_field.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velmora::JsonField {

namespace {

[[noreturn]] void wrongType(std::string_view what)
{
    throw std::invalid_argument("expected " + std::string(what));
}

const nlohmann::json& required(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (value == nullptr)
        throw std::invalid_argument("missing " + std::string(key));
    return *value;
}

} // namespace

const nlohmann::json& object(const nlohmann::json& value)
{
    if (!value.is_object())
        wrongType("an object");
    return value;
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key)
{
    // On a value that is not an object find() gives end(), so an array or a string simply has no
    // members here.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into the caller's object and lasts only as long as that stays alive and unchanged.
    return &*it;
}

std::string string(const nlohmann::json& value)
{
    if (!value.is_string())
        wrongType("a string");
    return value.get<std::string>();
}

std::int64_t integer(const nlohmann::json& value)
{
    // Must come first: is_number_integer() is also true for unsigned values, and reading
    // 9223372036854775808 as signed would wrap to a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            wrongType("a 64-bit integer");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // A whole number written as 1e3 or 1.0 parses as a double; 1.5 gets no value and falls through
    // to the throw.
    if (value.is_number_float())
        if (const auto n = exactInteger(value.get<double>()))
            return *n;
    wrongType("an integer");
}

// Tests the range before the cast, because converting a double that does not fit is undefined
// behaviour. NaN and infinity fail first, 2.5 differs from its truncation 2, and -2^63 itself
// still fits.
std::optional<std::int64_t> exactInteger(double d)
{
    // 2^63 is exact as a double; anything at or above it does not fit.
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return static_cast<std::int64_t>(d);
    return std::nullopt;
}

double number(const nlohmann::json& value)
{
    if (!value.is_number())
        wrongType("a number");
    // Integers above 2^53 may round: 9007199254740993 becomes 9007199254740992.
    const double d = value.get<double>();
    if (!std::isfinite(d))
        wrongType("a finite number");
    return d;
}

bool boolean(const nlohmann::json& value)
{
    if (!value.is_boolean())
        wrongType("a boolean");
    return value.get<bool>();
}

std::string requiredString(const nlohmann::json& object, std::string_view key)
{
    return string(required(object, key));
}

double requiredNumber(const nlohmann::json& object, std::string_view key)
{
    return number(required(object, key));
}

std::int64_t requiredInteger(const nlohmann::json& object, std::string_view key)
{
    return integer(required(object, key));
}

bool requiredBoolean(const nlohmann::json& object, std::string_view key)
{
    return boolean(required(object, key));
}

std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    return value ? std::optional(string(*value)) : std::nullopt;
}

std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    return value ? std::optional(integer(*value)) : std::nullopt;
}

std::optional<double> optionalNumber(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    return value ? std::optional(number(*value)) : std::nullopt;
}

std::optional<bool> optionalBoolean(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    return value ? std::optional(boolean(*value)) : std::nullopt;
}

std::optional<std::string> lenientString(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    // The type is tested rather than left to get(), which would throw on a number.
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<double> lenientNumber(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    const double d = value->get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

} // namespace velmora::JsonField
