#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bot/entries.hpp"

// Whether new history entries answer one tagged question, from the entries alone.
namespace velmora {

enum class Refusal {
    O2, // a stranger's message in the session, or the question's marker in more than one group
    O3, // the bot spoke after the baseline but before the question
    O5, // a foreign reply tag, or a reply that lost the tag it started with
};

std::string_view rawValue(Refusal refusal);
std::optional<Refusal> refusalFrom(std::string_view raw);

struct Decision {
    // Strict echo only: reply groups came, none proves it answers this question.
    struct Unproved {
        std::int64_t interim = 0;
        std::string userSeq;
        bool operator==(const Unproved&) const = default;
    };
    struct Accept {
        std::string text;
        std::string userSeq;
        std::string replySeq;
        std::int64_t interim = 0;
        bool ended = false;
        bool operator==(const Accept&) const = default;
    };
    struct Refuse {
        Refusal reason;
        std::optional<std::string> userSeq;
        std::optional<std::string> replySeq;
        bool operator==(const Refuse&) const = default;
    };
    struct Waiting {
        bool operator==(const Waiting&) const = default;
    };

    std::variant<Unproved, Accept, Refuse, Waiting> value;
    bool operator==(const Decision&) const = default;
};

// Decides from every entry read since the baseline; throws SeqError on a malformed seq or base.
Decision decideReply(const std::vector<Entry>& entries, std::string_view baseMaxSeq, std::string_view requestId,
                     bool strictEcho);

// The entry with only what decideReply reads of it for this request: the text of an entry that is
// not a send-message matters only as the request's marker in a user's message, so it becomes that
// marker or nothing. Deciding over such entries gives what deciding over the whole ones gives; a
// question that holds its entries while it waits holds its own long message in this form.
Entry decisionForm(const Entry& entry, std::string_view requestId);

// Whether the text, after leading white space, starts with the tag followed by the end mark.
bool endMarked(std::string_view text, std::string_view tag);

} // namespace velmora
