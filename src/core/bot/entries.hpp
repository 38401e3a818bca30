#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.hpp"

// The bot service's history records as the program reads them from its JSON.
namespace velmora {

// A service record that does not decode; the wire client turns it into "returned an unexpected body".
class DecodeError : public Error {
public:
    using Error::Error;
    const char* logName() const noexcept override { return "SyntaxError"; }
};

// Text the service sends as a JSON string or as a whole number (sequence numbers, session ids).
struct LooseString {
    std::string value;
    bool operator==(const LooseString&) const = default;
};

// A value whose JSON type the service does not promise; read as it comes, never failing.
struct JSONValue {
    struct Null {
        bool operator==(const Null&) const = default;
    };
    // An array or an object: kept only as "something else", written back as null.
    struct Other {
        bool operator==(const Other&) const = default;
    };
    std::variant<bool, double, std::string, Null, Other> value;

    bool operator==(const JSONValue&) const = default;
};

// The session's turn state; a field is empty when the service left it out or sent null.
struct Turn {
    std::optional<JSONValue> idle;
    std::optional<JSONValue> inFlight;
    std::optional<JSONValue> queued;

    static const Turn idleNow;
    bool operator==(const Turn&) const = default;
};

struct Entry {
    std::string seq;
    std::optional<std::string> updatedSeq;
    std::string kind;
    std::optional<std::string> role;
    std::optional<std::string> text;
    std::optional<double> createdAtMs;

    bool operator==(const Entry&) const = default;
};

// One page of a session's history. Not named Page: the app's window pages have that name in this
// namespace, and one program links both (two classes of one name there break each other's templates).
struct HistoryPage {
    std::vector<Entry> entries;
    std::string latestUpdatedSeq;
    std::optional<Turn> turn;

    bool operator==(const HistoryPage&) const = default;
};

// Readers throw DecodeError (or nlohmann's own errors) on a value they cannot read.
void from_json(const nlohmann::json& j, LooseString& out);
void from_json(const nlohmann::json& j, JSONValue& out);
void to_json(nlohmann::json& j, const JSONValue& value);
void from_json(const nlohmann::json& j, Turn& out);
void to_json(nlohmann::json& j, const Turn& turn);
void from_json(const nlohmann::json& j, Entry& out);
void from_json(const nlohmann::json& j, HistoryPage& out);

} // namespace velmora
