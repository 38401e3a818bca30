/*
 * Answers a small session API from memory. An HTTP handler on the loopback server's thread and the
 * test's own calls work on one shared `State`, guarded by one mutex. A request is classified by
 * path and method, may then be replaced, held or dropped by a scripted fault, and otherwise gets
 * the real answer. A posted message is stored at once, while the bot's answer waits in `pending`
 * with a due time. No timer writes it: `settle` moves due answers into the history, so calls that
 * read or add entries run it first.
 */
#include "support/fake_bdk.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "core/store/file_util.hpp"

namespace velmora::test {

namespace {

using Clock = std::chrono::steady_clock;

// `lastSeq` numbers groups and `lastUpdate` numbers entries. In a new session, one posted message
// with a two-part answer gives "seq" 1, 2, 2 and "updatedSeq" 1, 2, 3. `entries` and `updated` are
// parallel and must grow together, which `push` sees to.
struct Session {
    std::string id;
    std::string name;
    double createdAtMs = 0;
    // Entries in the order written; "updatedSeq" ascends with it.
    std::vector<nlohmann::json> entries;
    // Each entry's "updatedSeq" as a page read takes it, read once when the entry was written;
    // none where reading it failed.
    std::vector<std::optional<std::int64_t>> updated;
    std::int64_t lastSeq = 0;
    std::int64_t lastUpdate = 0;
    // Kept per session, so the same message id posted to two sessions is accepted in both.
    std::set<std::string> messageIds;
    std::vector<std::string> posted;
};

// An answer already worked out but not yet in the history. Its texts are final, tags included, so
// a later `setAnswer` does not change it.
struct Pending {
    Clock::time_point due;
    std::string sessionId;
    std::vector<std::vector<std::string>> groups; // each group: the texts of one seq
};

ScriptedResponse json(int status, const nlohmann::json& body)
{
    return ScriptedResponse { status, { { "Content-Type", "application/json" } }, body.dump(), {}, false };
}

// Turns "a%20b" into "a b". An escape that is cut short or not hexadecimal is copied as it stands,
// and '+' stays a plus.
std::string percentDecoded(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const std::string hex(s.substr(i + 1, 2));
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            // Both characters must have been read: for "%4g" strtol stops after the 4, so the text
            // is kept undecoded.
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// An entry's "updatedSeq" as a page read compares it: a string of digits or a number, anything else
// 0; a string that is not a number fails as std::stoll fails.
std::int64_t updatedSeqOf(const nlohmann::json& entry)
{
    // The lookup on a const object needs the key to exist; `push` adds a missing one before it
    // calls this.
    const auto& u = entry["updatedSeq"];
    return u.is_string() ? std::stoll(u.get<std::string>()) : u.is_number() ? u.get<std::int64_t>() : 0;
}

// A short answer that shows which question it answers.
std::string quoteAnswer(const std::string& question)
{
    std::string words;
    int count = 0;
    std::size_t pos = 0;
    // Takes at most six words and joins them with single spaces, whatever blanks stood between
    // them.
    while (count < 6) {
        pos = question.find_first_not_of(" \t\n", pos);
        if (pos == std::string::npos)
            break;
        const auto end = question.find_first_of(" \t\n", pos);
        if (!words.empty())
            words += ' ';
        words += question.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        ++count;
        // After the last word this is npos, and the next search from there finds nothing, which
        // ends the loop.
        pos = end;
    }
    return "You asked \"" + words + "\". This is the fake bot's answer.";
}

} // namespace

// Owned jointly by `FakeBdk` and the route handlers. `lock` is not recursive: `handle` takes it
// itself, while the other methods expect it to be held already.
struct FakeBdk::State {
    mutable std::mutex lock;
    mutable std::condition_variable postedCv;
    std::map<std::string, Session> sessions; // by id
    std::int64_t nextId = 1001;
    std::size_t pageSize = 50;
    std::optional<Answer> answer;
    std::deque<Answer> queued;
    std::deque<Fault> faults;
    // In posting order until `settle` sorts it by due time.
    std::vector<Pending> pending;
    std::size_t postCount = 0;

    // Callers hold the lock.
    Session* find(const std::string& id)
    {
        auto it = sessions.find(id);
        return it == sessions.end() ? nullptr : &it->second;
    }

    // The map is keyed by id, so a name is found by scanning. `createdAtMs` counts only when the
    // session is created; for an existing name it is ignored. The reference stays valid as more
    // sessions are added, since a std::map does not move its elements.
    Session& byName(const std::string& name, std::optional<double> createdAtMs)
    {
        for (auto& [id, s] : sessions)
            if (s.name == name)
                return s;
        const std::string id = std::to_string(nextId++);
        Session& s = sessions[id];
        s.id = id;
        s.name = name;
        s.createdAtMs = createdAtMs.value_or(FileUtil::nowMs());
        return s;
    }

    // An entry that brings its own "updatedSeq" keeps it, and `lastUpdate` does not move.
    static void push(Session& s, nlohmann::json entry)
    {
        if (!entry.contains("updatedSeq"))
            entry["updatedSeq"] = std::to_string(++s.lastUpdate);
        s.entries.push_back(std::move(entry));
        // An unreadable number such as "abc" must not stop the entry from being stored. The
        // failure is kept as an empty slot, which also keeps the two vectors aligned, and surfaces
        // when a page read reaches the entry.
        try {
            s.updated.push_back(updatedSeqOf(s.entries.back()));
        } catch (...) {
            s.updated.push_back(std::nullopt);
        }
    }

    static std::string add(Session& s, const std::string& kind, const std::optional<std::string>& role,
                           const std::optional<std::string>& text, bool sameGroup)
    {
        // The first entry opens group 1 even with `sameGroup`, as there is no earlier group to
        // join.
        if (!sameGroup || s.lastSeq == 0)
            ++s.lastSeq;
        nlohmann::json e = { { "seq", std::to_string(s.lastSeq) }, { "kind", kind },
                             { "createdAtMs", FileUtil::nowMs() } };
        if (role)
            e["role"] = *role;
        if (text)
            e["text"] = *text;
        push(s, std::move(e));
        return std::to_string(s.lastSeq);
    }

    // Writes the bot answers whose time has come.
    void settle()
    {
        const auto now = Clock::now();
        // Delays differ, so a message posted later may be answered first: 50 ms overtakes an
        // earlier 300 ms. The loop below looks only at the front and relies on this order; the
        // stable sort keeps posting order for equal times.
        std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
        while (!pending.empty() && pending.front().due <= now) {
            Pending p = std::move(pending.front());
            pending.erase(pending.begin());
            Session* s = find(p.sessionId);
            if (!s)
                continue;
            // The first text of each group opens a new seq and the rest share it: after seq 4, the
            // groups {"hi"} and {"a", "b"} get 5, 6 and 6.
            for (const auto& group : p.groups)
                for (std::size_t i = 0; i < group.size(); ++i)
                    add(*s, "send-message", "assistant", group[i], i > 0);
        }
    }

    // Meaningful after `settle`, when only answers that are not yet due remain in `pending`.
    bool busy(const std::string& id) const
    {
        return std::any_of(pending.begin(), pending.end(), [&](const Pending& p) { return p.sessionId == id; });
    }

    void scheduleAnswer(const Session& s, const std::string& message)
    {
        std::optional<Answer> a;
        // A queued answer is moved out and used once; the standing one is copied and stays for
        // later messages. With neither, nothing becomes pending.
        if (!queued.empty()) {
            a = std::move(queued.front());
            queued.pop_front();
        } else {
            a = answer;
        }
        if (!a)
            return;
        const std::string tag = replyTagIn(message);
        std::vector<std::vector<std::string>> groups;
        for (const auto& text : a->interim)
            groups.push_back({ text });
        std::vector<std::string> parts = a->parts;
        if (parts.empty())
            parts.push_back(quoteAnswer(questionIn(message)));
        // With tag "[vl:a1]", `Tag::first` and the end mark, the parts "Yes" and "More" become
        // "[vl:a1] [end] Yes" and "More". `Tag::every` also gives "[vl:a1] More". If the message
        // holds no tag, only the end mark is added.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool tagged = !tag.empty()
                && (a->tag == Answer::Tag::every || (a->tag == Answer::Tag::first && i == 0));
            std::string prefix;
            if (tagged)
                prefix = tag + " ";
            if (i == 0 && a->endMark)
                prefix += "[end] ";
            parts[i] = prefix + parts[i];
        }
        groups.push_back(std::move(parts));
        // A negative delay counts as zero. Even then the answer is written by the next call that
        // settles, not by this one. Interim groups share the due time, so they appear together
        // with the final group.
        pending.push_back(Pending { Clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(a->afterMs, 0)),
                                    s.id, std::move(groups) });
    }

    // Takes the first fault, in the order injected, that fits the call. A fault for `Call::any`
    // fits every request, while an unrecognised request, itself classed as `any`, is hit only by
    // such faults.
    std::optional<Fault> takeFault(Call call)
    {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->call != Call::any && it->call != call)
                continue;
            // Copied first, because erasing the last use below destroys the element.
            Fault f = *it;
            if (--it->times <= 0)
                faults.erase(it);
            return f;
        }
        return std::nullopt;
    }

    ScriptedResponse handle(const ReceivedRequest& request)
    {
        const std::string path = request.path();
        // For "/v0/grokbot/sessions/1001/entries" this leaves "/1001/entries", which splits into
        // the id "1001" and the tail "/entries". Whatever fits no pattern stays `Call::any` and
        // ends as a 404.
        const std::string rest = path.substr(std::min(path.size(), basePath.size()));
        Call call = Call::any;
        std::string sessionId;
        if (rest.empty() && request.method == "POST") {
            call = Call::session;
        } else if (rest.size() > 1 && rest[0] == '/') {
            const auto slash = rest.find('/', 1);
            if (slash != std::string::npos) {
                sessionId = percentDecoded(rest.substr(1, slash - 1));
                const std::string tail = rest.substr(slash);
                if (tail == "/entries" && request.method == "GET")
                    call = Call::entries;
                else if (tail == "/messages" && request.method == "POST")
                    call = Call::messages;
            }
        }

        // Held while the response is built, not while it is delayed: a stall is only noted in the
        // response, and the server waits after this returns.
        std::unique_lock guard(lock);
        if (auto fault = takeFault(call)) {
            // With a status, the real answer is skipped, so a faulted post stores nothing. Without
            // one, `respond` runs first: a dropped post is already in the history, and sending it
            // again with the same id gives "duplicate".
            if (fault->status) {
                ScriptedResponse r { *fault->status, fault->headers, fault->body, fault->stall, fault->drop };
                return r;
            }
            ScriptedResponse r = respond(call, sessionId, request);
            r.delay = fault->stall;
            r.closeWithoutAnswer = fault->drop;
            return r;
        }
        return respond(call, sessionId, request);
    }

    // The real answer; the lock is held.
    ScriptedResponse respond(Call call, const std::string& sessionId, const ReceivedRequest& request)
    {
        const auto auth = request.header("authorization").value_or("");
        // "Bearer " has 7 characters, so a header of exactly that size carries no key. This comes
        // before the path check: an unknown path without a key gives 401, not 404.
        if (!auth.starts_with("Bearer ") || auth.size() == 7 || auth.substr(7) == rejectedKey)
            return json(401, { { "error", "unauthorized" } });
        if (call == Call::any)
            return json(404, { { "error", "not found" } });

        nlohmann::json body;
        if (request.method == "POST") {
            // Parsing without exceptions gives a discarded value for malformed JSON, which is not
            // an object and so takes the same 400.
            body = nlohmann::json::parse(request.body, nullptr, false);
            if (!body.is_object())
                return json(400, { { "error", "bad body" } });
        }
        settle();
        if (call == Call::session) {
            if (!body.contains("name") || !body["name"].is_string())
                return json(400, { { "error", "name required" } });
            const Session& s = byName(body["name"].get<std::string>(), std::nullopt);
            return json(200, { { "id", s.id },
                               { "name", s.name },
                               { "createdAtMs", s.createdAtMs },
                               { "latestUpdatedSeq", s.lastUpdate == 0 ? "-1" : std::to_string(s.lastUpdate) } });
        }
        Session* s = find(sessionId);
        if (!s)
            return json(404, { { "error", "no such session" } });
        if (call == Call::entries) {
            // Without a '?', find gives npos and the minimum makes the query empty, which is
            // refused below.
            const std::string query = request.target.substr(std::min(request.target.size(), request.target.find('?')));
            const std::string key = "?afterUpdatedSeq=";
            std::int64_t after = 0;
            try {
                if (!query.starts_with(key))
                    throw std::invalid_argument("query");
                std::size_t used = 0;
                const std::string value = percentDecoded(query.substr(key.size()));
                after = std::stoll(value, &used);
                // The number must fill the rest of the query: "5&x=1" stops after one character
                // and gives 400, as do an empty value and one too large for std::stoll.
                if (used != value.size())
                    throw std::invalid_argument("query");
            } catch (const std::exception&) {
                return json(400, { { "error", "bad afterUpdatedSeq" } });
            }
            // The page is found by the numbers read when the entries were written, as a service finds
            // it by an index: a read does not parse the whole history again.
            nlohmann::json entries = nlohmann::json::array();
            // Stands when no entry is newer than `after`; otherwise the loop replaces it with the
            // number of the last entry on the page, from which the client continues. With 120
            // entries and pages of 50, asking after 0 gives 1 to 50 and "50", and asking after 50
            // gives 51 to 100.
            std::string latest = s->lastUpdate == 0 ? "-1" : std::to_string(s->lastUpdate);
            for (std::size_t i = 0; i < s->entries.size() && entries.size() < pageSize; ++i) {
                // One that did not read fails here, as it did before it was kept.
                const std::int64_t updated = s->updated[i] ? *s->updated[i] : updatedSeqOf(s->entries[i]);
                if (updated <= after)
                    continue;
                entries.push_back(s->entries[i]);
                latest = std::to_string(updated);
            }
            nlohmann::json page = { { "entries", std::move(entries) } };
            page["latestUpdatedSeq"] = latest;
            page["turn"] = busy(s->id) ? nlohmann::json { { "idle", false }, { "inFlight", true }, { "queued", 0 } }
                                       : nlohmann::json { { "idle", true }, { "inFlight", false }, { "queued", 0 } };
            return json(200, page);
        }
        // messages
        if (!body.contains("messageId") || !body["messageId"].is_string() || !body.contains("text")
            || !body["text"].is_string())
            return json(400, { { "error", "messageId and text required" } });
        // A repeated id ends here: nothing is stored or counted, and no second answer is
        // scheduled.
        if (!s->messageIds.insert(body["messageId"].get<std::string>()).second)
            return json(200, { { "delivery", "duplicate" } });
        const std::string text = body["text"].get<std::string>();
        add(*s, "message", "user", text, false);
        s->posted.push_back(text);
        ++postCount;
        scheduleAnswer(*s, text);
        postedCv.notify_all();
        return json(200, { { "delivery", "accepted_temporal" } });
    }
};

FakeBdk::FakeBdk() : FakeBdk(0) {}

FakeBdk::FakeBdk(std::uint16_t port) : state_(std::make_shared<State>()), server_(port)
{
    // Captures the state rather than `this`, so the handler shares ownership of what it uses.
    auto handler = [state = state_](const ReceivedRequest& r) { return state->handle(r); };
    // Both methods go to one handler, which tells them apart itself. Other methods match no route
    // and get the server's own 404.
    server_.routePrefix("GET", std::string(basePath), handler);
    server_.routePrefix("POST", std::string(basePath), handler);
}

// `server_` is declared after `state_`, so it is destroyed first, and its destructor joins the
// thread that runs the handlers.
FakeBdk::~FakeBdk() = default;

std::uint16_t FakeBdk::port() const
{
    return server_.port();
}

std::string FakeBdk::baseURL() const
{
    return server_.url(basePath);
}

std::string FakeBdk::createSession(const std::string& name, std::optional<double> createdAtMs)
{
    std::lock_guard guard(state_->lock);
    return state_->byName(name, createdAtMs).id;
}

// Settling first gives answers already due a lower seq than the new entry. An unknown session id
// throws std::out_of_range.
std::string FakeBdk::append(const std::string& sessionId, const std::string& kind,
                            const std::optional<std::string>& role, const std::optional<std::string>& text,
                            bool sameGroup)
{
    std::lock_guard guard(state_->lock);
    state_->settle();
    return State::add(state_->sessions.at(sessionId), kind, role, text, sameGroup);
}

void FakeBdk::appendRaw(const std::string& sessionId, nlohmann::json entry)
{
    std::lock_guard guard(state_->lock);
    state_->settle();
    State::push(state_->sessions.at(sessionId), std::move(entry));
}

// A copy of the whole history, not limited by the page size. Although const, it may write due
// answers into the shared state.
nlohmann::json FakeBdk::entries(const std::string& sessionId) const
{
    std::lock_guard guard(state_->lock);
    state_->settle();
    return nlohmann::json(state_->sessions.at(sessionId).entries);
}

std::vector<std::string> FakeBdk::posted(const std::string& sessionId) const
{
    std::lock_guard guard(state_->lock);
    return state_->sessions.at(sessionId).posted;
}

// The total since construction is compared, so posts made before the call count too. Duplicates do
// not. False means that the timeout passed first.
bool FakeBdk::waitForPosts(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(state_->lock);
    return state_->postedCv.wait_for(guard, timeout, [&] { return state_->postCount >= count; });
}

void FakeBdk::setPageSize(std::size_t entries)
{
    std::lock_guard guard(state_->lock);
    // An empty page would still report the session's newest number, and a client continuing from
    // there would skip the entries in between.
    state_->pageSize = std::max<std::size_t>(entries, 1);
}

void FakeBdk::setAnswer(std::optional<Answer> answer)
{
    std::lock_guard guard(state_->lock);
    state_->answer = std::move(answer);
}

void FakeBdk::queueAnswer(Answer answer)
{
    std::lock_guard guard(state_->lock);
    state_->queued.push_back(std::move(answer));
}

// Consulted in the order injected; one with `times` of 3 serves three matching calls before it is
// removed.
void FakeBdk::inject(Fault fault)
{
    std::lock_guard guard(state_->lock);
    state_->faults.push_back(std::move(fault));
}

std::vector<ReceivedRequest> FakeBdk::requests() const
{
    return server_.requests();
}

std::string FakeBdk::replyTagIn(std::string_view message)
{
    // A "vl:" with no lower-case hex digit after it is passed over: "vl: or vl:3fa." gives
    // "[vl:3fa]".
    for (auto at = message.find("vl:"); at != std::string_view::npos; at = message.find("vl:", at + 1)) {
        std::size_t end = at + 3;
        while (end < message.size()
               && ((message[end] >= '0' && message[end] <= '9') || (message[end] >= 'a' && message[end] <= 'f')))
            ++end;
        if (end > at + 3)
            return "[vl:" + std::string(message.substr(at + 3, end - at - 3)) + "]";
    }
    return {};
}

// "[Velmora x]\nHow are you?\n\nReply briefly" gives "How are you?". A header with no line after
// it gives an empty question, and without a blank line the whole rest is the question.
std::string FakeBdk::questionIn(std::string_view message)
{
    if (message.starts_with("[Velmora")) {
        const auto lineEnd = message.find('\n');
        message = lineEnd == std::string_view::npos ? std::string_view {} : message.substr(lineEnd + 1);
    }
    return std::string(message.substr(0, message.find("\n\n")));
}

} // namespace velmora::test
