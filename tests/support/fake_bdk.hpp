#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/loopback_server.hpp"

namespace velmora::test {

// The bot service imitated on a real loopback HTTP server with a thread of its own: named sessions
// with sequence-numbered history entries, paged history, posted messages answered by a scripted bot
// after a delay, and scripted faults. Every method may be called from any thread.
//
// Wire: POST <base> {"name"} -> session; GET <base>/<id>/entries?afterUpdatedSeq=N -> page;
// POST <base>/<id>/messages {"messageId","text"} -> {"delivery"}. Any bearer key is accepted except
// "rejected-key" (401).
class FakeBdk {
public:
    static constexpr std::string_view basePath = "/v0/grokbot/sessions";
    static constexpr std::string_view rejectedKey = "rejected-key";

    enum class Call { any, session, entries, messages };

    // How the bot answers one posted message.
    struct Answer {
        enum class Tag {
            none,  // no reply tag
            first, // the reply tag (found in the message) starts the first part
            every, // ... and every part
        };
        std::int64_t afterMs = 300;
        Tag tag = Tag::first;
        // "[end]" right after the tag of the first part: the bot ends the conversation.
        bool endMark = false;
        // One bot entry each, all in one sequence group; empty: a short answer quoting the question.
        std::vector<std::string> parts;
        // Bot messages in groups of their own before the answer (no tag added).
        std::vector<std::string> interim;
    };

    // A scripted misbehaviour for the next `times` calls of one kind.
    struct Fault {
        Call call = Call::any;
        // The status to answer with instead of the real one; none: the real answer (e.g. after a stall).
        std::optional<int> status;
        // The body sent with `status` (e.g. a malformed one with 200).
        std::string body;
        Headers headers;
        // Held this long before answering (a stall); the connection closes unanswered when `drop`.
        std::chrono::milliseconds stall { 0 };
        bool drop = false;
        int times = 1;
    };

    // On a port the system picks, or on the given one (throws asio::system_error when it is taken).
    FakeBdk();
    explicit FakeBdk(std::uint16_t port);
    ~FakeBdk();
    FakeBdk(const FakeBdk&) = delete;
    FakeBdk& operator=(const FakeBdk&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>/v0/grokbot/sessions"
    std::string baseURL() const;

    // The session of that name, created when missing; returns its id (digits).
    std::string createSession(const std::string& name, std::optional<double> createdAtMs = std::nullopt);
    // Appends one entry; a new sequence group unless `sameGroup` (then the last entry's seq). Returns the seq.
    std::string append(const std::string& sessionId, const std::string& kind, const std::optional<std::string>& role,
                       const std::optional<std::string>& text, bool sameGroup = false);
    // Appends an entry exactly as given, except that a missing "updatedSeq" is assigned.
    void appendRaw(const std::string& sessionId, nlohmann::json entry);
    // Every entry of the session, bot answers that are due included.
    nlohmann::json entries(const std::string& sessionId) const;
    // Texts of the messages posted to the session through the API, in order.
    std::vector<std::string> posted(const std::string& sessionId) const;
    // Waits until at least `count` messages have been posted to any session.
    bool waitForPosts(std::size_t count, std::chrono::milliseconds timeout) const;

    // Entries per history page (default 50).
    void setPageSize(std::size_t entries);
    // How every posted message is answered when no queued answer is left; none: not at all (the default).
    void setAnswer(std::optional<Answer> answer);
    // Answers the next posted message (queued answers go first, one per message).
    void queueAnswer(Answer answer);
    void inject(Fault fault);

    std::vector<ReceivedRequest> requests() const;

    // The reply tag of a posted message ("[vl:" + request id + "]"), empty when it holds no marker.
    static std::string replyTagIn(std::string_view message);
    // The question inside a posted message: the line after the envelope's header, up to the instructions.
    static std::string questionIn(std::string_view message);

    struct State;

private:
    std::shared_ptr<State> state_;
    LoopbackServer server_;
};

} // namespace velmora::test
