#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.hpp"

namespace velmora {

// A property-list tree: string, integer, Boolean, array or dictionary. A dictionary is an ordered
// list of pairs, written exactly as listed: keys are neither sorted nor made unique.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dict = std::vector<std::pair<std::string, PlistValue>>;

    static PlistValue string(std::string s) { return PlistValue(Payload(std::in_place_index<0>, std::move(s))); }
    static PlistValue integer(std::int64_t n) { return PlistValue(Payload(std::in_place_index<1>, n)); }
    static PlistValue boolean(bool b) { return PlistValue(Payload(std::in_place_index<2>, b)); }
    static PlistValue array(Array items) { return PlistValue(Payload(std::in_place_index<3>, std::move(items))); }
    static PlistValue dict(Dict pairs) { return PlistValue(Payload(std::in_place_index<4>, std::move(pairs))); }

    // The payload of that case; null for every other case.
    const std::string* stringValue() const { return std::get_if<0>(&value_); }
    const std::int64_t* integerValue() const { return std::get_if<1>(&value_); }
    const bool* boolValue() const { return std::get_if<2>(&value_); }
    const Array* arrayValue() const { return std::get_if<3>(&value_); }
    const Dict* dictValue() const { return std::get_if<4>(&value_); }
    // The value of a dictionary's first pair whose key is this text (canonically equivalent); null when
    // there is none or this is no dictionary.
    const PlistValue* operator[](std::string_view key) const;

    // Same case and equal payloads, in order; strings compare as canonically equivalent text.
    bool operator==(const PlistValue& other) const;

private:
    using Payload = std::variant<std::string, std::int64_t, bool, Array, Dict>;
    explicit PlistValue(Payload value) : value_(std::move(value)) {}
    Payload value_;
};

// The writer refuses what other readers of the file could mishandle.
class PlistError : public Error {
public:
    using Error::Error;
};

// XML property lists (PLIST 1.0): tab indentation, LF line ends, only "&", "<" and ">" escaped.
namespace Plist {

// The whole document; throws PlistError and then produces nothing.
std::string xml(const PlistValue& value);
// The value's element at that indentation, without a final line feed.
std::string node(const PlistValue& value, std::string_view indent);
// Whether the text holds a character XML 1.0 cannot carry (most C0 controls, U+FFFE, U+FFFF),
// or bytes that are not UTF-8 at all.
bool invalidXML(std::string_view text);

} // namespace Plist

} // namespace velmora
