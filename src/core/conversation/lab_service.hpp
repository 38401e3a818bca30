#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "core/async/cancel_signal.hpp"
#include "core/conversation/lab.hpp"
#include "core/conversation/loop_response.hpp"
#include "core/conversation/run_store.hpp"
#include "core/store/lang.hpp"
#include "core/store/log.hpp"

namespace velmora {

// One step of a lab Shortcut as the voice API hands it over.
struct LabStep {
    std::string run;        // empty when the request names none
    std::int64_t step = -1; // 0 opens a run; -1 when the request has none
    std::int64_t last = 10; // the loop's last step number; read at step 0 only
    std::string text;       // what the user said
    std::string tokenId;
    ReplyLang lang = ReplyLang::en;
    std::shared_ptr<CancelSignal> signal; // cancelled when the caller hangs up
};

// Plays the lab's scripted conversations step by step, without any bot. Lives on the core thread;
// always owned by a shared_ptr, which each step's work holds until it ends.
class LabService : public std::enable_shared_from_this<LabService> {
public:
    struct RunState {
        LabScenario scenario = LabScenario::e1;
        std::vector<Lab::ScriptedReply> replies; // fixed at the opening
        std::int64_t last = 0;
        double sentAt = 0; // when the run's latest reply was ready, ms since 1970
    };
    using Runs = RunStore<RunState, LoopResponse>;
    using Clock = std::function<double()>;

    // `now` defaults to the wall clock; every scripted wait is multiplied by `delayUnit`.
    static std::shared_ptr<LabService> create(asio::any_io_executor executor, std::filesystem::path file, LogFn log,
                                              Clock now = {}, double delayUnit = 1.0);

    // Never fails.
    asio::awaitable<LoopResponse> handle(LabStep step);

    Runs& runs() { return *runs_; }

private:
    LabService(asio::any_io_executor executor, std::filesystem::path file, LogFn log, Clock now, double delayUnit);

    asio::awaitable<LoopResponse> open(LabStep step);
    asio::awaitable<LoopResponse> work(LabStep step, RunState state);
    void log(LogEvent event) const;

    std::filesystem::path file_;
    LogFn log_;
    Clock now_;
    double delayUnit_;
    std::shared_ptr<Runs> runs_;
    double version_ = -1;
    std::int64_t delayIdx_ = 0;
};

} // namespace velmora
