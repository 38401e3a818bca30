#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "core/async/shared_task.hpp"
#include "core/error.hpp"

namespace velmora {

// A step was taken without the check that makes it the next one.
class RunError : public Error {
public:
    RunError() : Error("step not checked") {}
};

// The verdict on an incoming step.
enum class StepCheckKind { next, repeat, changed, ended, early, unknown };

// "next", "repeat", "changed", "ended", "early", "unknown": the owners log these as step outcomes.
std::string_view stepCheckText(StepCheckKind kind);

template <class State, class Response>
struct StepCheck {
    StepCheckKind kind = StepCheckKind::unknown;
    std::optional<State> state;                   // next and repeat: a copy of the run's state
    std::shared_ptr<SharedTask<Response>> task;   // repeat: the task of the step last accepted

    std::string_view text() const { return stepCheckText(kind); }
};

// What every run store shares, whatever its owner keeps.
class RunStoreBase {
public:
    static constexpr double defaultTTLms = 300000.0;

    // 16 lowercase hexadecimal digits, the form of the ids `start` makes.
    static bool isRunId(std::string_view text);
    // The SHA-256 digest (32 bytes) of the text's UTF-8 bytes: how step input is remembered.
    static std::string fingerprint(std::string_view text);
    // How log events name a run: its first six characters.
    static std::string logId(std::string_view id) { return std::string(id.substr(0, 6)); }

protected:
    static std::string newRunId();
    // Constant time, whatever the first difference.
    static bool sameBytes(std::string_view a, std::string_view b);
    // Starts the work as a detached coroutine once the current store operation has returned.
    static void spawnLater(const asio::any_io_executor& executor, asio::awaitable<void> work);
};

// The bookkeeping of loop runs (conversation, entry, lab): for each incoming step, whether it is the
// next step of a live run, a retry of the step just taken or something to refuse; and each step's
// work as a task whose one result every retry of that step receives. Lives on the core thread:
// every operation runs to its end without suspending, so none needs a lock. The work runs outside
// the store as a detached coroutine that holds the store, so it may outlive the store's owner and
// the request that started it; nothing cancels it.
template <class State, class Response>
class RunStore : public RunStoreBase, public std::enable_shared_from_this<RunStore<State, Response>> {
public:
    using Task = std::shared_ptr<SharedTask<Response>>;
    using Check = StepCheck<State, Response>;
    using Clock = std::function<double()>; // milliseconds since 1970

    struct Started {
        std::string id;
        Task response;
    };

    // Exactly one of the two is set.
    struct Claim {
        Task taken;
        std::optional<Check> refused;
    };

    static std::shared_ptr<RunStore> create(asio::any_io_executor executor, double ttlMs, Clock now)
    {
        return std::shared_ptr<RunStore>(new RunStore(std::move(executor), ttlMs, std::move(now)));
    }

    // Drops every run whose time has come (expiresAt at or before now).
    void sweep()
    {
        const double t = now_();
        std::erase_if(runs_, [t](const auto& entry) { return !(entry.second.expiresAt > t); });
    }

    // Opens a run at step 0; `make` gets the new run id.
    Started start(std::string tokenId, State state, std::function<asio::awaitable<Response>(std::string)> make)
    {
        sweep();
        std::string id = newRunId();
        while (runs_.contains(id))
            id = newRunId();
        Run run;
        run.tokenId = std::move(tokenId);
        run.expiresAt = now_() + ttlMs_;
        run.state = std::move(state);
        run.input = fingerprint("");
        auto& stored = runs_.emplace(id, std::move(run)).first->second;
        stored.response = track(id, 0, [make = std::move(make), id] { return make(id); });
        return {std::move(id), stored.response};
    }

    Check check(const std::string& id, std::string_view tokenId, std::int64_t step, std::string_view input)
    {
        sweep();
        auto it = runs_.find(id);
        if (it == runs_.end() || !sameBytes(it->second.tokenId, tokenId))
            return {StepCheckKind::unknown, std::nullopt, nullptr};
        const Run& run = it->second;
        if (step == run.step) {
            // A retry of the last step is answered even when the run has ended or still works.
            if (sameBytes(fingerprint(input), run.input))
                return {StepCheckKind::repeat, run.state, run.response};
            return {StepCheckKind::changed, std::nullopt, nullptr};
        }
        if (run.step == INT64_MAX || step != run.step + 1)
            return {StepCheckKind::unknown, std::nullopt, nullptr};
        if (run.ended)
            return {StepCheckKind::ended, std::nullopt, nullptr};
        if (run.settled)
            return {StepCheckKind::next, run.state, nullptr};
        return {StepCheckKind::early, std::nullopt, nullptr};
    }

    // Accepts the next step without the token and acceptance tests, for callers that checked it.
    Task take(const std::string& id, std::int64_t step, std::string_view input,
              std::function<asio::awaitable<Response>()> make)
    {
        auto it = runs_.find(id);
        if (it == runs_.end() || it->second.step == INT64_MAX || step != it->second.step + 1 || it->second.ended ||
            !it->second.settled)
            throw RunError();
        return advance(id, it->second, step, input, std::move(make));
    }

    // Checks the step and, when it is the next one and `accept` passes the run's state, takes it:
    // `make` gets the state as the check read it.
    Claim claim(const std::string& id, std::string_view tokenId, std::int64_t step, std::string_view input,
                const std::function<bool(const State&)>& accept,
                std::function<asio::awaitable<Response>(State)> make)
    {
        Check verdict = check(id, tokenId, step, input);
        if (verdict.kind != StepCheckKind::next || !accept(*verdict.state))
            return {nullptr, std::move(verdict)};
        Run& run = runs_.find(id)->second;
        auto work = [make = std::move(make), state = *verdict.state] { return make(state); };
        return {advance(id, run, step, input, std::move(work)), std::nullopt};
    }

    // Marks the run ended; it keeps answering a retry of its last step until it expires.
    void finish(const std::string& id)
    {
        if (auto it = runs_.find(id); it != runs_.end())
            it->second.ended = true;
    }

    void update(const std::string& id, const std::function<void(State&)>& change)
    {
        if (auto it = runs_.find(id); it != runs_.end())
            change(it->second.state);
    }

    // Copies; no sweep, so a run past its time that no sweep removed yet still answers.
    std::optional<State> state(const std::string& id) const
    {
        auto it = runs_.find(id);
        return it == runs_.end() ? std::nullopt : std::optional<State>(it->second.state);
    }

    std::optional<State> state(const std::string& id, std::string_view ownedBy) const
    {
        auto it = runs_.find(id);
        if (it == runs_.end() || !sameBytes(it->second.tokenId, ownedBy))
            return std::nullopt;
        return it->second.state;
    }

    std::size_t size()
    {
        sweep();
        return runs_.size();
    }

private:
    struct Run {
        std::string tokenId;
        std::int64_t step = 0;
        Task response;
        std::int64_t generation = 0;
        bool settled = false;
        bool ended = false;
        double expiresAt = 0;
        State state {};
        std::string input; // fingerprint of the input of `step`
    };

    // Destroys the coroutines waiting on a task whose work dies unfinished (the loop is torn down).
    struct Abandon {
        Task task;
        explicit Abandon(Task t) : task(std::move(t)) {}
        Abandon(Abandon&& other) noexcept : task(std::move(other.task)) {}
        Abandon& operator=(Abandon&&) = delete;
        ~Abandon()
        {
            if (task && !task->done())
                task->abandon();
        }
    };

    RunStore(asio::any_io_executor executor, double ttlMs, Clock now)
        : executor_(std::move(executor))
        , ttlMs_(ttlMs)
        , now_(std::move(now))
    {
    }

    Task advance(const std::string& id, Run& run, std::int64_t step, std::string_view input,
                 std::function<asio::awaitable<Response>()> work)
    {
        run.generation += 1;
        run.step = step;
        run.input = fingerprint(input);
        run.settled = false;
        run.expiresAt = now_() + ttlMs_;
        run.response = track(id, run.generation, std::move(work));
        return run.response;
    }

    Task track(const std::string& id, std::int64_t generation, std::function<asio::awaitable<Response>()> work)
    {
        auto task = std::make_shared<SharedTask<Response>>();
        spawnLater(executor_, tracked(this->shared_from_this(), id, generation, std::move(work), Abandon(task)));
        return task;
    }

    // The work's callable lives in this frame, so a coroutine lambda's captures outlive its run.
    static asio::awaitable<void> tracked(std::shared_ptr<RunStore> self, std::string id, std::int64_t generation,
                                         std::function<asio::awaitable<Response>()> work, Abandon holder)
    {
        std::exception_ptr error;
        std::optional<Response> value;
        try {
            value.emplace(co_await work());
        } catch (...) {
            error = std::current_exception();
        }
        self->settle(id, generation);
        if (value)
            holder.task->set(std::move(*value));
        else
            holder.task->fail(error);
    }

    // Only the task of the run's current generation marks it settled; a dropped run stays dropped.
    void settle(const std::string& id, std::int64_t generation)
    {
        if (auto it = runs_.find(id); it != runs_.end() && it->second.generation == generation)
            it->second.settled = true;
    }

    asio::any_io_executor executor_;
    double ttlMs_;
    Clock now_;
    std::unordered_map<std::string, Run> runs_;
};

} // namespace velmora
