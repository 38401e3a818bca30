/*
 * Plays a script over separate requests. Step 0 goes to `open`, which picks the script from the
 * state file, starts a run in the run store and returns reply 0; step n is claimed in the store
 * and goes to `work`, which grades the answer to reply n-1 and returns reply n. The script is kept
 * in the run, so a later change to the file affects only runs opened afterwards. The last seen
 * version and the position in the list of waits are shared by all runs of the service.
 */
#include "core/conversation/lab_service.hpp"

#include <bit>
#include <utility>

#include "core/async/wait_time.hpp"
#include "core/store/file_util.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

using Mode = LoopResponse::Mode;
using Next = LoopResponse::Next;

// Adds the id, which is known only once the store has created the run. The parameters are taken by
// value so that they live in the coroutine's frame.
asio::awaitable<LoopResponse> ready(LoopResponse reply, std::string runId)
{
    reply.run = std::move(runId);
    co_return reply;
}

} // namespace

std::shared_ptr<LabService> LabService::create(asio::any_io_executor executor, std::filesystem::path file, LogFn log,
                                               Clock now, double delayUnit)
{
    // Uses `new` because the constructor is private and out of reach for make_shared. Shared
    // ownership is required: `handle` calls shared_from_this.
    return std::shared_ptr<LabService>(
        new LabService(std::move(executor), std::move(file), std::move(log), std::move(now), delayUnit));
}

// `runs_` is built from `now_`, so `now_` must stay declared before it in the class. Both then use
// the same clock.
LabService::LabService(asio::any_io_executor executor, std::filesystem::path file, LogFn log, Clock now,
                       double delayUnit)
    : file_(std::move(file))
    , log_(std::move(log))
    , now_(now ? std::move(now) : Clock(FileUtil::nowMs))
    , delayUnit_(delayUnit)
    , runs_(Runs::create(std::move(executor), RunStoreBase::defaultTTLms, now_))
{
}

void LabService::log(LogEvent event) const
{
    if (log_)
        log_(std::move(event));
}

asio::awaitable<LoopResponse> LabService::handle(LabStep step)
{
    auto self = shared_from_this();
    if (step.step == 0)
        co_return co_await open(std::move(step));

    const Lab::Text& t = Lab::of(step.lang);
    auto restart = [&](std::string run) { return LoopResponse{t.restart, t.ask, Mode::v1, Next::end, std::move(run)}; };
    // Checked before the store is asked; the malformed id is neither logged nor echoed back.
    if (!Runs::isRunId(step.run)) {
        log({{"event", "lab"}, {"run", "invalid"}, {"step", step.step}, {"unknown", true}});
        co_return restart("");
    }

    // The lab never compares what was said between deliveries of a step: the input is always empty.
    auto claim = runs_->claim(
        step.run, step.tokenId, step.step, "", [](const RunState&) { return true; },
        [self, step](RunState state) { return self->work(step, std::move(state)); });
    Runs::Task task = claim.taken;
    if (!task) {
        const Runs::Check& verdict = *claim.refused;
        // A repeat joins the task of the step already claimed, so the script isn't advanced twice
        // and both deliveries get the same reply. Other refusals end the loop with the restart
        // text.
        if (verdict.kind != StepCheckKind::repeat) {
            log({{"event", "lab"}, {"run", RunStoreBase::logId(step.run)}, {"step", step.step}, {"unknown", verdict.text()}});
            co_return restart(step.run);
        }
        log({{"event", "lab"}, {"run", RunStoreBase::logId(step.run)}, {"step", step.step}, {"repeat", true}});
        task = verdict.task;
    }
    co_return co_await task->result();
}

asio::awaitable<LoopResponse> LabService::open(LabStep step)
{
    // Read, compare and advance in one stretch: two runs opened together take consecutive waits.
    const Lab::State file = Lab::readState(file_, log_);
    // Compares bits, so any change of the stored number, up or down, starts the waits from the
    // first entry again.
    if (std::bit_cast<std::uint64_t>(file.version) != std::bit_cast<std::uint64_t>(version_)) {
        version_ = file.version;
        delayIdx_ = 0;
    }
    // Waits are used in rotation: with the six defaults, index 7 gives 7 % 6 = 1, so 12 seconds.
    // The index moves on at each opening, whatever the scenario.
    const std::int64_t waitSec =
        file.delays.empty() ? 8 : file.delays[static_cast<std::size_t>(delayIdx_) % file.delays.size()];
    ++delayIdx_;

    std::vector<Lab::ScriptedReply> replies = Lab::scenario(file.scenario, step.lang, waitSec);
    const bool endsNow = replies.size() == 1 || step.last < 1;
    const Lab::Text& t = Lab::of(step.lang);
    // Built before `replies` is moved into the run state below; afterwards the vector can no
    // longer be read here.
    LoopResponse reply{replies.front().say, t.ask, replies.front().mode.value_or(Mode::v1),
                       endsNow ? Next::end : Next::listen, ""};

    RunState state{file.scenario, std::move(replies), step.last, now_()};
    auto started = runs_->start(step.tokenId, std::move(state),
                                [reply = std::move(reply)](std::string id) { return ready(reply, std::move(id)); });
    if (endsNow)
        runs_->finish(started.id);
    log({{"event", "lab"}, {"scenario", Lab::text(file.scenario)}, {"run", RunStoreBase::logId(started.id)}, {"step", 0}});
    co_return co_await started.response->result();
}

asio::awaitable<LoopResponse> LabService::work(LabStep step, RunState s)
{
    const std::int64_t n = step.step;
    const Lab::Text& t = Lab::of(step.lang);
    const auto count = static_cast<std::int64_t>(s.replies.size());
    // The run is ended at its last reply, so a claimed step always lies within the script.
    if (n < 1 || n >= count) {
        runs_->finish(step.run);
        co_return LoopResponse{t.restart, t.ask, Mode::v1, Next::end, step.run};
    }
    // The user has just answered reply n-1, so its mode and expectation go into the log, while
    // reply n is what gets sent.
    const Lab::ScriptedReply& answered = s.replies[static_cast<std::size_t>(n - 1)];
    const Lab::ScriptedReply& toSend = s.replies[static_cast<std::size_t>(n)];
    // Ends at the script's last reply or at the loop's own last step: E5 has seven replies and
    // ends at step 6, or at step 3 when `last` is 3.
    const bool ends = n >= count - 1 || n >= s.last;

    // Filled in before the scripted wait, so `gap_ms` covers only the time since the previous
    // reply was ready.
    LogEvent event{{"event", "lab"},
                   {"scenario", Lab::text(s.scenario)},
                   {"run", RunStoreBase::logId(step.run)},
                   {"step", n},
                   {"mode", answered.mode == Mode::v2 ? "v2" : "v1"},
                   {"recv_len", Text::scalarCount(Text::trimJs(step.text))},
                   {"match", Lab::match(step.text, answered.expect)},
                   {"gap_ms", WaitTime::wholeMs(now_() - s.sentAt)}};
    if (ends)
        runs_->finish(step.run);

    if (toSend.delayMs) {
        const auto signal = step.signal ? step.signal : std::make_shared<CancelSignal>();
        const double waitStart = now_();
        // Only the sleep is scaled: 8000 ms with a unit of 0.01 sleeps 80 ms, yet `delay_ms` still
        // logs 8000.
        co_await signal->sleep(WaitTime::truncMs(static_cast<double>(*toSend.delayMs) * delayUnit_));
        event.insert_or_assign("delay_ms", *toSend.delayMs);
        if (step.signal && step.signal->isCancelled())
            event.insert_or_assign("client_gave_up_ms", WaitTime::wholeMs(now_() - waitStart));
    }
    log(std::move(event));

    // `s` is this step's own copy, so the new time must go through the store. It is taken after
    // the wait, as the next step's gap starts here.
    runs_->update(step.run, [sentAt = now_()](RunState& state) { state.sentAt = sentAt; });
    co_return LoopResponse{toSend.say, t.ask, toSend.mode.value_or(Mode::v1), ends ? Next::end : Next::listen,
                           step.run};
}

} // namespace velmora
