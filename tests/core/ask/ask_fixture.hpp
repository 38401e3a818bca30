/*
 * Gives the ask tests a bot session scripted in memory, a log collector, and a fixture that joins
 * both to an ask service over config and state files in a temporary folder. A test first writes
 * files and sets hooks, then ask() builds the service on first use and runs the loop until the
 * question is finished. The service reads and sends through the in-memory client, its log events
 * land in the sink, and its cursor ends up in the state file, where tests read it back.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "core/ask/ask_service.hpp"
#include "core/ask/envelope.hpp"
#include "core/async/core_loop.hpp"
#include "core/async/pause.hpp"
#include "core/bot/bdk_client.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "support/temp_dir.hpp"

namespace velmora::test {

// A bot session kept in memory, served through the client interface. Entries are numbered as the
// service does (seq per group, updatedSeq per write); hooks script faults and delays per call.
class SimBdk : public BdkClient {
public:
    // Runs parallel to sessionOf: append() pushes to both and getEntries() looks up one by the
    // index of the other, so an entry added to only one of them breaks the reads.
    std::vector<Entry> history;
    // The session each entry belongs to; append() adds to `session`.
    std::vector<std::string> sessionOf;
    std::string session = "77";
    std::optional<Turn> turn = Turn::idleNow;
    std::size_t pageSize = 50;
    std::optional<std::string> delivery;
    std::vector<std::string> posted;
    // Both counters go up before the hook runs, so a call whose hook throws is counted although it
    // serves or stores nothing.
    int gets = 0;
    int sends = 0;
    // Run before each call (numbered from 1); may wait or throw.
    std::function<asio::awaitable<void>(int call)> beforeGet;
    std::function<asio::awaitable<void>(int call)> beforeSend;
    // What the bot does with a posted message, after it was stored as the user's entry.
    std::function<void(SimBdk&, const std::string& tag)> onSend;

    // Adds an entry and returns its seq. Counting starts from 10, so a first entry gets seq 11 and
    // updatedSeq 11; a second one with sameGroup gets seq 11 and updatedSeq 12. With an empty
    // history there is no group to join, so sameGroup has no effect.
    std::string append(std::string kind, std::optional<std::string> role, std::optional<std::string> text,
                       bool sameGroup = false)
    {
        if (!sameGroup || history.empty())
            ++seq_;
        ++updated_;
        sessionOf.push_back(session);
        history.push_back(Entry { std::to_string(seq_), std::to_string(updated_), std::move(kind), std::move(role),
                                  std::move(text), std::nullopt });
        return std::to_string(seq_);
    }
    void bot(std::string text, bool sameGroup = false) { append("send-message", "assistant", std::move(text), sameGroup); }
    std::string maxSeq() const { return std::to_string(seq_); }
    std::string lastUpdated() const { return std::to_string(updated_); }

    asio::awaitable<NamedSession> getOrCreateSession(std::string name) override
    {
        co_return NamedSession { "77", name, std::nullopt, std::nullopt };
    }

    // Returns the session's entries written after the given updatedSeq, earliest write first, cut
    // to pageSize. The history is filtered only after the hook has run, so entries the hook
    // appends belong to the same read.
    asio::awaitable<HistoryPage> getEntries(std::string sessionId, std::string after) override
    {
        const int call = ++gets;
        if (beforeGet)
            co_await beforeGet(call);
        const long long from = std::stoll(after);
        std::vector<Entry> newer;
        for (std::size_t i = 0; i < history.size(); ++i)
            if (sessionOf[i] == sessionId && std::stoll(*history[i].updatedSeq) > from)
                newer.push_back(history[i]);
        std::sort(newer.begin(), newer.end(),
                  [](const Entry& a, const Entry& b) { return std::stoll(*a.updatedSeq) < std::stoll(*b.updatedSeq); });
        if (newer.size() > pageSize)
            newer.resize(pageSize);
        HistoryPage page;
        // The position covers only what the page holds, so passing it back continues without a
        // gap: with 11 to 70 waiting and a page size of 50, the first page ends at 60 and the next
        // read returns 61 to 70. An empty page hands back the caller's own position.
        page.latestUpdatedSeq = newer.empty() ? after : *newer.back().updatedSeq;
        page.entries = std::move(newer);
        page.turn = turn;
        co_return page;
    }

    // Stores the text as a user entry and lets onSend reply before the result is returned, so the
    // reply is already there at the caller's next read. A beforeSend that throws leaves neither a
    // post nor an entry.
    asio::awaitable<SendResult> sendMessage(std::string sessionId, std::string messageId, std::string text) override
    {
        const int call = ++sends;
        if (beforeSend)
            co_await beforeSend(call);
        // Makes a reply added by onSend land in the session just written to, even when several
        // sessions share this object.
        session = sessionId;
        posted.push_back(text);
        append("message", "user", text);
        if (onSend)
            onSend(*this, Envelope::echoTag(messageId));
        co_return SendResult { delivery };
    }

private:
    long long seq_ = 10;
    long long updated_ = 10;
};

// A turn that does not count as idle: a trace that keeps reading it runs into its time limit.
inline Turn busyTurn()
{
    return Turn { JSONValue { false }, JSONValue { true }, JSONValue { 0.0 } };
}

// Collects log events from any thread.
struct LogSink {
    std::mutex lock;
    std::vector<LogEvent> events;

    // The returned function points at this sink, so the sink must outlive whatever logs through
    // it.
    LogFn fn()
    {
        return [this](LogEvent e) {
            std::lock_guard g(lock);
            events.push_back(std::move(e));
        };
    }
    std::vector<LogEvent> named(const std::string& name)
    {
        std::lock_guard g(lock);
        std::vector<LogEvent> out;
        for (const auto& e : events)
            if (std::get<std::string>(e.at("event").value()) == name)
                out.push_back(e);
        return out;
    }
};

// Throws when the key is missing or holds another type, so a wrong event fails the test instead of
// yielding a default.
inline std::string str(const LogEvent& e, const std::string& key)
{
    return std::get<std::string>(e.at(key).value());
}
inline std::int64_t num(const LogEvent& e, const std::string& key)
{
    return std::get<std::int64_t>(e.at(key).value());
}

// A data folder with one configured bot "kim" (session "77") and its stored cursor, an ask service
// over it and a loop on the test's thread.
struct AskFixture {
    // Members are destroyed in reverse order: the service goes first, the loop and the folder
    // last.
    TempDir dir;
    asio::io_context ctx;
    std::shared_ptr<ConfigStore> config = std::make_shared<ConfigStore>(dir / "config.json");
    std::shared_ptr<StateStore> state = std::make_shared<StateStore>(dir / "state.json");
    std::shared_ptr<SimBdk> sim = std::make_shared<SimBdk>();
    LogSink log;
    std::vector<std::pair<std::int64_t, bool>> credentialReports;
    bool noKey = false;
    // Kept after make(), so a test can change single options and create another service from them.
    AskService::Options options;
    std::shared_ptr<AskService> service;

    AskFixture() { writeConfig(); }

    // Replaces the whole config file. An empty bot list means the default bot on session 77, and
    // an unset poll interval becomes 20 ms to keep the waits for a reply short.
    void writeConfig(SettingsPatch settings = {}, std::vector<std::pair<std::string, BotEntry>> bots = {})
    {
        ConfigData data;
        if (bots.empty())
            bots.push_back({ "kim", BotEntry { "Kim", "77", true, StyleHint::standard(), {} } });
        for (auto& [key, entry] : bots)
            data.bots[key] = entry;
        if (!settings.pollMs)
            settings.pollMs = 20;
        data.settings = settings;
        FileUtil::writeJSON(dir / "config.json", data);
    }

    // Sets one bot's cursor and keeps the others in the file. The sync time is fixed at 1.0, so a
    // later write by the service shows even when the position stays the same.
    void writeCursor(std::string key = "kim", std::string cursor = "10", std::string maxSeq = "10",
                     std::optional<std::string> sessionId = "77")
    {
        StateData data;
        if (std::filesystem::exists(dir / "state.json"))
            data = *FileUtil::readJSON<StateData>(dir / "state.json");
        data.cursors[key] = Cursor { std::move(cursor), std::move(maxSeq), 1.0, std::move(sessionId) };
        FileUtil::writeJSON(dir / "state.json", data);
    }

    // Reads the file and not the state store, so it shows what has reached the disk.
    std::optional<Cursor> storedCursor(const std::string& key = "kim")
    {
        auto data = FileUtil::readJSON<StateData>(dir / "state.json");
        if (!data || !data->cursors.contains(key))
            return std::nullopt;
        return data->cursors.at(key);
    }

    // Overwrites the options set below, while others such as writeCursor keep what a test put
    // there. A test with its own bdk must therefore set it after make() and create the service
    // again. The default trace limit of 0 turns tracing off.
    std::shared_ptr<AskService> make(AskService::TraceIdle trace = { 0, 1000 })
    {
        options.config = config;
        options.state = state;
        options.log = log.fn();
        options.traceIdle = trace;
        options.bdk = [this]() -> asio::awaitable<std::optional<BdkSession>> {
            // Looked up at each call, so noKey can also be set after make().
            if (noKey)
                co_return std::nullopt;
            co_return BdkSession { sim, 3, "sk-test-key-0123456789" };
        };
        options.onCredential = [this](std::int64_t generation, bool ok) -> asio::awaitable<void> {
            credentialReports.emplace_back(generation, ok);
            co_return;
        };
        config->load();
        state->load();
        service = AskService::create(ctx.get_executor(), options);
        return service;
    }

    static AskRequest request(std::string text = "What time is it?", std::string key = "kim")
    {
        AskRequest r;
        r.botKey = std::move(key);
        r.text = std::move(text);
        return r;
    }

    // Runs one question and everything it leaves behind (cursor write, trace) to the end.
    AskResult ask(AskRequest r)
    {
        // Built this late so that files and hooks set up by the test beforehand take effect.
        if (!service)
            make();
        return runBlocking(ctx, service->ask(std::move(r)));
    }
};

// The file's bytes, or "(missing)".
inline std::string slurpOr(const std::filesystem::path& file)
{
    auto bytes = FileUtil::readIfExists(file);
    return bytes ? *bytes : std::string("(missing)");
}

// The bot answers every question at once with the reply tag.
inline void answerTagged(SimBdk& sim, std::string text)
{
    // The text is captured by copy because the hook runs after this function has returned.
    sim.onSend = [text](SimBdk& s, const std::string& tag) { s.bot(tag + " " + text); };
}

} // namespace velmora::test
