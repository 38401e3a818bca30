#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace velmora {

// One value of a log event: text, integer, floating point (made explicitly) or Bool.
class LogField {
public:
    using Value = std::variant<std::string, std::int64_t, double, bool>;

    LogField(const char* text) : value_(std::string(text)) {}
    LogField(std::string text) : value_(std::move(text)) {}
    LogField(std::string_view text) : value_(std::string(text)) {}
    LogField(bool b) : value_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    LogField(T n) : value_(static_cast<std::int64_t>(n))
    {
    }
    // A floating-point value would otherwise quietly become the Bool true; use number().
    template <std::floating_point T>
    LogField(T) = delete;
    static LogField number(double d) { return LogField(Value(d)); }

    const Value& value() const { return value_; }
    bool operator==(const LogField&) const = default;

private:
    explicit LogField(Value v) : value_(std::move(v)) {}
    Value value_;
};

using LogEvent = std::map<std::string, LogField>;
// Queues one event; callable from any thread, never blocks, never fails.
using LogFn = std::function<void(LogEvent)>;

namespace Log {

inline constexpr std::int64_t maxBytes = 5242880;
inline constexpr int keep = 3;

// Short name of an error for log events: "non-error", "AbortError", "BdkError", "SyntaxError",
// "TimeoutError" or "other".
std::string errorName(const std::exception_ptr& error);
// The "ts" form: 2026-03-01T09:05:07.042Z.
std::string timestamp(std::chrono::system_clock::time_point t);
// One compact line (with its line feed) for an event, or empty when a number is not finite.
std::string encodeLine(const LogEvent& event);

} // namespace Log

// Appends JSON lines to "<dir>/velmora.jsonl" under a sidecar lock shared with other processes,
// rotating at maxBytes and keeping three older files. Writes happen on the logger's own thread.
// When the logger ends, what is queued gets finalDrain to be written; the rest is dropped (another
// process holding the log's lock must not keep this one from quitting) and counted.
class JSONLLogger {
public:
    static constexpr std::chrono::milliseconds finalDrain{1000};
    // Events dropped so far at the end of any logger of this process.
    static std::uint64_t droppedAtStop();

    JSONLLogger(std::filesystem::path dir, std::int64_t maxBytes = Log::maxBytes);
    ~JSONLLogger();
    JSONLLogger(const JSONLLogger&) = delete;
    JSONLLogger& operator=(const JSONLLogger&) = delete;

    // A log function; events given to it are written in the order given.
    LogFn fn();
    // Appends one event now, on the calling thread.
    void write(LogEvent event);
    void rotate();
    // Waits until every event queued so far has been written.
    void flush();

    const std::filesystem::path& file() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace velmora
