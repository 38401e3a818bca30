#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Readers of JSON members; the strict ones serve the stores' own files, the lenient ones at the
// end JSON written elsewhere. A missing member and null both read as absent; for a strict reader
// a value of the wrong type throws std::invalid_argument, which FileUtil::readJSON turns into
// "<path> is not valid JSON". Integers never come from a fraction; numbers are finite.
namespace velmora::JsonField {

// The value itself when it is an object; throws otherwise.
const nlohmann::json& object(const nlohmann::json& value);
// The member, or nullptr when it is missing or null.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

std::string string(const nlohmann::json& value);
// An integral JSON number within the signed 64-bit range (1.0 is 1; 1.5 throws).
std::int64_t integer(const nlohmann::json& value);
// The double itself when it is a whole number within the signed 64-bit range.
std::optional<std::int64_t> exactInteger(double d);
double number(const nlohmann::json& value);
bool boolean(const nlohmann::json& value);

// Required members: missing or null throws.
std::string requiredString(const nlohmann::json& object, std::string_view key);
double requiredNumber(const nlohmann::json& object, std::string_view key);
std::int64_t requiredInteger(const nlohmann::json& object, std::string_view key);
bool requiredBoolean(const nlohmann::json& object, std::string_view key);

std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key);
std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, std::string_view key);
std::optional<double> optionalNumber(const nlohmann::json& object, std::string_view key);
std::optional<bool> optionalBoolean(const nlohmann::json& object, std::string_view key);

// Lenient readers for JSON written elsewhere (the bot service's records, an earlier version's
// files): a member that is missing, null or of another type reads as absent; nothing throws.
std::optional<std::string> lenientString(const nlohmann::json& object, std::string_view key);
// A finite number, as above.
std::optional<double> lenientNumber(const nlohmann::json& object, std::string_view key);

// Writes the member only when the value is present.
template <class T>
void putIfSet(nlohmann::json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = *value;
}

} // namespace velmora::JsonField
