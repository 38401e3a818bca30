#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bot/entries.hpp"

// The small shared records of one admitted question: touched by its worker on the core thread and
// by the watchdog and the caller's hang-up hook from wherever they fire, so each guards itself.
namespace velmora {

// How far a bot's session has been read.
struct Position {
    std::string cursor;
    std::string maxSeq;
    bool operator==(const Position&) const = default;
};

// Why a question's worker was cancelled from outside.
enum class Abort { deadline, disconnect };
std::string_view reasonWord(Abort abort);

class AskRun {
public:
    using Clock = std::chrono::steady_clock;

    explicit AskRun(Position start, Clock::time_point t0 = Clock::now());
    AskRun(const AskRun&) = delete;
    AskRun& operator=(const AskRun&) = delete;

    // The first reason recorded stays.
    void setAbort(Abort abort);
    std::optional<Abort> abort() const;

    // "before-send", then "sent" once the worker is about to send.
    void setSent();
    std::string phase() const;

    Position position() const;
    void setPosition(Position pos);

    std::int64_t elapsedMs() const;
    void mark(const std::string& key);
    void bump(const std::string& key);
    std::map<std::string, std::int64_t> timings() const;

    void setInterim(std::int64_t interim);
    std::optional<std::int64_t> interim() const;

private:
    // The entry of that name, made at 0 when there is none; the lock is held.
    std::int64_t& timing(const std::string& key);

    mutable std::mutex lock_;
    std::optional<Abort> abort_;
    bool sent_ = false;
    Position pos_;
    // A handful of names per question: a flat list, in one allocation.
    std::vector<std::pair<std::string, std::int64_t>> timings_;
    std::optional<std::int64_t> interim_;
    const Clock::time_point t0_;
};

// One turn code per successful poll after the send, at most 80.
class TurnsBox {
public:
    static constexpr std::size_t maxCodes = 80;
    void add(char code);
    std::string text() const;

private:
    mutable std::mutex lock_;
    std::string text_;
};

class Flag {
public:
    void set();
    bool isSet() const;

private:
    std::atomic<bool> set_ { false };
};

// A turn state that is working on something (absent: not busy).
bool isBusy(const std::optional<Turn>& turn);
// 'B' busy, 'I' plainly idle, '?' anything else.
char turnCode(const std::optional<Turn>& turn);

} // namespace velmora
