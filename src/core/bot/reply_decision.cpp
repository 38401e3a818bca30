/*
 * Decides from session history whether a bot has answered one tagged question. Entries after the
 * baseline are grouped by seq, then judged in passes whose order matters: find the single question
 * group, look for bot messages before it, collect the reply groups after it, and reject foreign
 * tags. Only then is an answer picked, either the first reply group or, with strict echo, the
 * first whose last message carries the tag early. Groups point into the caller's entries, so
 * nothing here may outlive that vector; the returned decision holds its own strings.
 */
#include "core/bot/reply_decision.hpp"

#include <map>

#include <unicode/uchar.h>

#include "core/bot/reply_tag.hpp"
#include "core/store/seq.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

// Gives a reference in both cases; the static string keeps it valid after the call when the entry
// has no text.
const std::string& textOf(const Entry& e)
{
    static const std::string empty;
    return e.text ? *e.text : empty;
}

// A send-message of nothing but white space is no reply, though it still counts as the bot having
// spoken before the question.
bool isReplyMessage(const Entry& e)
{
    return e.kind == "send-message" && !Text::trimJs(textOf(e)).empty();
}

constexpr std::size_t echoWindowUnits = 40;

// Judges the first occurrence only. The distance is in UTF-16 units, not bytes: an emoji outside
// the BMP before the tag counts 2, though it takes 4 bytes. A tag after exactly 40 units is still
// early, after 41 it is not.
bool echoesEarly(const std::string& text, const std::string& tag)
{
    const auto at = text.find(tag);
    return at != std::string::npos && Text::utf16Length(std::string_view(text).substr(0, at)) <= echoWindowUnits;
}

// The answer without any reply tag: pieces joined by one space, then trimmed.
std::string cleaned(const std::string& text, const std::string& tag)
{
    // For tag "[vl:7]", the text "[vl:7] Hi[vl:7]there" becomes "  Hi there" and is trimmed to "Hi
    // there". White space already around an inner tag is kept beside the added space. The tag is
    // never empty, so each round moves forward.
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(tag); at != std::string::npos; at = text.find(tag, from)) {
        out.append(text, from, at - from);
        out += ' ';
        from = at + tag.size();
    }
    out.append(text, from);
    return Text::trimJs(out);
}

std::size_t skipWhiteSpace(std::string_view text, std::size_t pos)
{
    while (pos < text.size()) {
        // nextScalar advances a copy of the position, so pos stays on the first character that is
        // not white space.
        std::size_t next = pos;
        if (!u_isUWhiteSpace(static_cast<UChar32>(Text::nextScalar(text, next))))
            break;
        pos = next;
    }
    return pos;
}

struct Group {
    Seq seq;
    std::vector<const Entry*> entries;
};

} // namespace

std::string_view rawValue(Refusal refusal)
{
    switch (refusal) {
    case Refusal::O2:
        return "O2";
    case Refusal::O3:
        return "O3";
    case Refusal::O5:
        return "O5";
    }
    return "";
}

std::optional<Refusal> refusalFrom(std::string_view raw)
{
    for (Refusal r : { Refusal::O2, Refusal::O3, Refusal::O5 })
        if (rawValue(r) == raw)
            return r;
    return std::nullopt;
}

// Stricter than echoesEarly: "[vl:7] [end] bye" is marked, while "Well, [vl:7] [end]" is not,
// because only white space may precede the tag.
bool endMarked(std::string_view text, std::string_view tag)
{
    std::size_t pos = skipWhiteSpace(text, 0);
    if (!text.substr(pos).starts_with(tag))
        return false;
    pos = skipWhiteSpace(text, pos + tag.size());
    return text.substr(pos).starts_with(ReplyTag::endMark);
}

Entry decisionForm(const Entry& entry, std::string_view requestId)
{
    // A send-message keeps its full text, since decideReply reads it for tags and returns it as
    // the answer.
    if (entry.kind == "send-message")
        return entry;
    const std::string marker = ReplyTag::requestMarker(requestId);
    const bool asks = entry.role == "user" && entry.kind == "message" && textOf(entry).find(marker) != std::string::npos;
    return Entry { entry.seq, entry.updatedSeq, entry.kind, entry.role, asks ? std::optional(marker) : std::nullopt,
                   entry.createdAtMs };
}

Decision decideReply(const std::vector<Entry>& entries, std::string_view baseMaxSeq, std::string_view requestId,
                     bool strictEcho)
{
    const Seq base = Seq::parse(baseMaxSeq);
    const std::string marker = ReplyTag::requestMarker(requestId);
    const std::string tag = ReplyTag::echoTag(requestId);

    // Entries after the base, grouped by seq; the map keeps the groups in ascending order.
    std::map<Seq, std::vector<const Entry*>> bySeq;
    for (const auto& e : entries) {
        Seq seq = Seq::parse(e.seq);
        // The baseline's own seq is excluded: with base 10, an entry at 10 is dropped and one at
        // 11 is kept.
        if (seq > base)
            bySeq[std::move(seq)].push_back(&e);
    }
    std::vector<Group> groups;
    groups.reserve(bySeq.size());
    for (auto& [seq, list] : bySeq)
        groups.push_back(Group { seq, std::move(list) });

    const Group* question = nullptr;
    int questionGroups = 0;
    for (const auto& g : groups) {
        bool user = false;
        bool asks = false;
        for (const Entry* e : g.entries) {
            if (e->role != "user")
                continue;
            user = true;
            if (e->kind == "message" && textOf(*e).find(marker) != std::string::npos)
                asks = true;
        }
        // Judged by group: a user entry without the marker is tolerated if another user message of
        // the same seq holds it. Groups after the question are checked too, so a later stranger's
        // message also refuses.
        if (user && !asks)
            return { Decision::Refuse { Refusal::O2, std::nullopt, std::nullopt } };
        if (asks) {
            ++questionGroups;
            question = &g;
        }
    }
    if (questionGroups > 1)
        return { Decision::Refuse { Refusal::O2, std::nullopt, std::nullopt } };
    if (!question)
        return { Decision::Waiting {} };

    const std::string userSeq = question->seq.description();
    // With base 10, a bot message at 11 and the question at 12, the result is O3. Blank
    // send-messages count here as well.
    for (const auto& g : groups) {
        if (g.seq >= question->seq)
            break;
        for (const Entry* e : g.entries)
            if (e->kind == "send-message")
                return { Decision::Refuse { Refusal::O3, userSeq, std::nullopt } };
    }

    // Reply groups with their reply messages, in order.
    struct Reply {
        const Group* group;
        std::vector<const Entry*> messages;
    };
    std::vector<Reply> replies;
    for (const auto& g : groups) {
        // Entries sharing the question's seq are passed over, so a send-message in that group is
        // neither a reply nor an O3.
        if (g.seq <= question->seq)
            continue;
        Reply r { &g, {} };
        for (const Entry* e : g.entries)
            if (isReplyMessage(*e))
                r.messages.push_back(e);
        if (!r.messages.empty())
            replies.push_back(std::move(r));
    }
    if (replies.empty())
        return { Decision::Waiting {} };

    // Runs before the strictEcho branch, so a foreign tag refuses in both modes. It also reads
    // blank messages of a reply group, but looks only at the first tag of each text.
    for (const auto& r : replies)
        for (const Entry* e : r.group->entries) {
            if (e->kind != "send-message")
                continue;
            const auto found = ReplyTag::firstTagLike(textOf(*e));
            if (found && *found != tag)
                return { Decision::Refuse { Refusal::O5, userSeq, r.group->seq.description() } };
        }

    if (!strictEcho) {
        const auto& first = replies.front();
        // Without strict echo the last non-blank message of the first reply group is the answer,
        // tag or no tag; interim and ended stay at 0 and false.
        return { Decision::Accept { cleaned(textOf(*first.messages.back()), tag), userSeq,
                                    first.group->seq.description(), 0, false } };
    }

    // Once a group's reply starts with the tag, every later message of that group must too.
    for (const auto& r : replies) {
        bool echoed = false;
        for (const Entry* e : r.messages) {
            const bool early = echoesEarly(textOf(*e), tag);
            if (echoed && !early)
                return { Decision::Refuse { Refusal::O5, userSeq, r.group->seq.description() } };
            echoed = echoed || early;
        }
    }

    // Looking at the last message is enough: after the loop above, a group with an early tag
    // anywhere also has one in its last message. The index counts the groups passed over: with
    // replies at 13 and 15 and the tag only in 15, interim is 1 and replySeq is "15".
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const std::string& text = textOf(*replies[i].messages.back());
        if (echoesEarly(text, tag))
            return { Decision::Accept { cleaned(text, tag), userSeq, replies[i].group->seq.description(),
                                        static_cast<std::int64_t>(i), endMarked(text, tag) } };
    }
    return { Decision::Unproved { static_cast<std::int64_t>(replies.size()), userSeq } };
}

} // namespace velmora
