/*
 * Holds the shared state of one run and sums up what is known of a turn. AskRun and TurnsBox
 * change their state under a mutex and their getters return copies, so readers keep no reference
 * into guarded data; Flag is a single atomic. isBusy() and turnCode() take a field that is absent
 * or of another type as no evidence either way.
 */
#include "core/ask/ask_run.hpp"

#include <utility>
#include <variant>

namespace velmora {

std::string_view reasonWord(Abort abort)
{
    return abort == Abort::deadline ? "deadline" : "disconnect";
}

AskRun::AskRun(Position start, Clock::time_point t0)
    : pos_(std::move(start))
    , t0_(t0)
{
}

void AskRun::setAbort(Abort abort)
{
    std::lock_guard guard(lock_);
    // The first reason stays: a deadline that passes after a disconnect still leaves "disconnect".
    if (!abort_)
        abort_ = abort;
}

std::optional<Abort> AskRun::abort() const
{
    std::lock_guard guard(lock_);
    return abort_;
}

void AskRun::setSent()
{
    std::lock_guard guard(lock_);
    sent_ = true;
}

std::string AskRun::phase() const
{
    std::lock_guard guard(lock_);
    return sent_ ? "sent" : "before-send";
}

Position AskRun::position() const
{
    std::lock_guard guard(lock_);
    return pos_;
}

void AskRun::setPosition(Position pos)
{
    std::lock_guard guard(lock_);
    pos_ = std::move(pos);
}

std::int64_t AskRun::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0_).count();
}

// Finds the entry for the key or adds one at zero. The caller holds lock_ and uses the reference
// at once, since adding another key can move the entries.
std::int64_t& AskRun::timing(const std::string& key)
{
    for (auto& [name, value] : timings_)
        if (name == key)
            return value;
    if (timings_.empty())
        timings_.reserve(4);
    return timings_.emplace_back(key, 0).second;
}

void AskRun::mark(const std::string& key)
{
    // Read before taking the lock, so that waiting for it does not add to the time.
    const std::int64_t ms = elapsedMs();
    std::lock_guard guard(lock_);
    timing(key) = ms;
}

void AskRun::bump(const std::string& key)
{
    std::lock_guard guard(lock_);
    ++timing(key);
}

std::map<std::string, std::int64_t> AskRun::timings() const
{
    std::lock_guard guard(lock_);
    // The copy is sorted by key, while timings_ keeps the order of first use.
    return { timings_.begin(), timings_.end() };
}

void AskRun::setInterim(std::int64_t interim)
{
    std::lock_guard guard(lock_);
    interim_ = interim;
}

std::optional<std::int64_t> AskRun::interim() const
{
    std::lock_guard guard(lock_);
    return interim_;
}

void TurnsBox::add(char code)
{
    std::lock_guard guard(lock_);
    // Once full, the text keeps its first maxCodes codes and drops later ones.
    if (text_.size() < maxCodes)
        text_ += code;
}

std::string TurnsBox::text() const
{
    std::lock_guard guard(lock_);
    return text_;
}

void Flag::set()
{
    set_.store(true);
}

bool Flag::isSet() const
{
    return set_.load();
}

namespace {

// An absent or non-boolean value matches neither true nor false, so isBool(v, false) is not the
// same as !isBool(v, true).
bool isBool(const std::optional<JSONValue>& v, bool expected)
{
    if (!v)
        return false;
    const bool* b = std::get_if<bool>(&v->value);
    return b && *b == expected;
}

const double* number(const std::optional<JSONValue>& v)
{
    return v ? std::get_if<double>(&v->value) : nullptr;
}

} // namespace

bool isBusy(const std::optional<Turn>& turn)
{
    if (!turn)
        return false;
    const double* queued = number(turn->queued);
    // One sign is enough: a turn with idle true and queued 2 is busy.
    return isBool(turn->idle, false) || isBool(turn->inFlight, true) || (queued && *queued > 0);
}

char turnCode(const std::optional<Turn>& turn)
{
    if (!turn)
        return '?';
    if (isBusy(turn))
        return 'B';
    const double* queued = number(turn->queued);
    // Idle needs all three fields to agree; idle true and inFlight false without a queued number
    // still gives '?'.
    if (isBool(turn->idle, true) && isBool(turn->inFlight, false) && queued && *queued == 0)
        return 'I';
    return '?';
}

} // namespace velmora
