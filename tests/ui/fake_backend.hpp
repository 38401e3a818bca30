#pragma once

#include <algorithm>
#include <coroutine>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/store/store_error.hpp"
#include "core/store/token_record.hpp"
#include "ui/model/bridge.hpp"
#include "ui/model/model_backend.hpp"

namespace velmora::test {

// What the scripted host holds and answers; shared by the test and the backend the model owns.
// A call named in `hold` waits (once per entry) until the test releases it, so ordering tests
// need no timing. Values are read when a call ends, so a test may change them while one waits.
struct Script {
    GatewayStatus status;
    bool startFails = false;
    Settings settings;
    std::vector<Bot> bots;
    std::map<std::string, Cursor> cursors;
    std::vector<TokenInfo> tokens;
    std::optional<Credential> credential;
    bool keyUnreadable = false;
    AcceptedState access = AcceptedState::unchecked;
    LoginStatus login = LoginStatus::none;
    std::vector<ActivityRecord> activity;
    bool activityFails = false;
    bool configFails = false;
    std::optional<std::filesystem::path> artifacts;  // none: artifactDir fails
    std::optional<bool> keepAwake;
    std::vector<LogEvent> logged;

    std::vector<std::string> calls;  // every call, in the order made
    std::multiset<std::string> hold;

    // Lets the first waiting call of that name go on (its task resumes from the event loop).
    void release(const std::string& name)
    {
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (it->first == name) {
                auto shared = it->second;
                waiting.erase(it);
                postToMain([shared] {
                    if (!shared->dead)
                        shared->handle.resume();
                });
                return;
            }
        }
        throw std::logic_error("no call waits: " + name);
    }
    bool isWaiting(const std::string& name) const
    {
        for (const auto& [n, s] : waiting)
            if (n == name)
                return true;
        return false;
    }
    std::size_t count(const std::string& name) const { return std::count(calls.begin(), calls.end(), name); }

    struct Waiter {
        std::coroutine_handle<> handle;
        bool dead = false;
    };
    std::vector<std::pair<std::string, std::shared_ptr<Waiter>>> waiting;
};

// A call's gate: passes at once unless the script holds the name.
class Gate {
public:
    Gate(Script& script, std::string name) : script_(script), name_(std::move(name))
    {
        script_.calls.push_back(name_);
        if (auto it = script_.hold.find(name_); it != script_.hold.end()) {
            script_.hold.erase(it);
            waiter_ = std::make_shared<Script::Waiter>();
        }
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate()
    {
        if (waiter_)
            waiter_->dead = true;
    }
    bool await_ready() const { return !waiter_; }
    void await_suspend(std::coroutine_handle<> h)
    {
        waiter_->handle = h;
        script_.waiting.emplace_back(name_, waiter_);
    }
    void await_resume() const {}

private:
    Script& script_;
    std::string name_;
    std::shared_ptr<Script::Waiter> waiter_;
};

class FakeBackend final : public ModelBackend {
public:
    explicit FakeBackend(std::shared_ptr<Script> script) : s_(std::move(script)) {}

    UiTask<GatewayStatus> start() override
    {
        co_await Gate(*s_, "start");
        if (s_->startFails)
            throw std::runtime_error("Velmora is already running for this folder");
        s_->status.running = true;
        co_return s_->status;
    }
    UiTask<void> stop() override
    {
        co_await Gate(*s_, "stop");
        s_->status.running = false;
    }
    UiTask<GatewayStatus> status() override
    {
        co_await Gate(*s_, "status");
        co_return s_->status;
    }
    UiTask<void> setKeepAwake(bool on) override
    {
        co_await Gate(*s_, "setKeepAwake");
        s_->keepAwake = on;
    }
    void log(LogEvent event) override { s_->logged.push_back(std::move(event)); }

    UiTask<void> refreshConfig() override
    {
        co_await Gate(*s_, "refreshConfig");
        if (s_->configFails)
            throw StoreError("config.json is not valid JSON");
    }
    UiTask<void> refreshState() override { co_await Gate(*s_, "refreshState"); }
    UiTask<void> refreshTokens() override { co_await Gate(*s_, "refreshTokens"); }
    UiTask<Settings> settings() override
    {
        co_await Gate(*s_, "settings");
        co_return s_->settings;
    }
    UiTask<std::vector<Bot>> bots() override
    {
        co_await Gate(*s_, "bots");
        co_return s_->bots;
    }
    UiTask<std::optional<Cursor>> cursor(std::string key) override
    {
        co_await Gate(*s_, "cursor");
        const auto it = s_->cursors.find(key);
        co_return it == s_->cursors.end() ? std::nullopt : std::optional<Cursor>(it->second);
    }
    UiTask<std::vector<TokenInfo>> tokens() override
    {
        co_await Gate(*s_, "tokens");
        co_return s_->tokens;
    }
    UiTask<std::filesystem::path> artifactDir(std::string id) override
    {
        co_await Gate(*s_, "artifactDir");
        if (!s_->artifacts)
            throw TokenError("no artifacts dir");
        co_return *s_->artifacts / id;
    }
    UiTask<std::optional<Credential>> resolveCredential() override
    {
        co_await Gate(*s_, "resolveCredential");
        if (s_->keyUnreadable)
            throw std::runtime_error("cannot read api-key");
        co_return s_->credential;
    }
    UiTask<LoginStatus> loginStatus() override
    {
        co_await Gate(*s_, "loginStatus");
        co_return s_->login;
    }
    UiTask<std::int64_t> observeCredential(std::optional<Credential>) override
    {
        co_await Gate(*s_, "observeCredential");
        co_return 1;
    }
    UiTask<AcceptedState> credentialState() override
    {
        co_await Gate(*s_, "credentialState");
        co_return s_->access;
    }
    UiTask<std::vector<ActivityRecord>> recentActivity(std::int64_t limit) override
    {
        co_await Gate(*s_, "recentActivity");
        if (s_->activityFails)
            throw std::runtime_error("cannot read activity");
        auto out = s_->activity;
        if (out.size() > static_cast<std::size_t>(limit))
            out.resize(static_cast<std::size_t>(limit));
        co_return out;
    }

private:
    std::shared_ptr<Script> s_;
};

} // namespace velmora::test
