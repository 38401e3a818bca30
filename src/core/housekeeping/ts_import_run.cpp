#include "core/housekeeping/ts_import_run.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/housekeeping/ts_import.hpp"
#include "core/housekeeping/ts_lock.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/json_field.hpp"
#include "core/store/token_store.hpp"

namespace velmora::TSImport {

namespace fs = std::filesystem;

void to_json(nlohmann::json& j, const Marker& m)
{
    j = nlohmann::json{{"at", m.at}, {"movedTo", m.movedTo}};
}

std::string internetTime(double ms)
{
    using namespace std::chrono;
    // Years 1 to 9999: a damaged clock value still gives a well-formed stamp.
    constexpr double lowest = -62135596800.0, highest = 253402300799.0;
    double seconds = std::floor(ms / 1000.0);
    if (!(seconds >= lowest))
        seconds = lowest;
    seconds = std::min(seconds, highest);
    const sys_seconds t{std::chrono::seconds(static_cast<std::int64_t>(seconds))};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

namespace {

bool markerExists(const fs::path& from)
{
    struct stat st {};
    return ::stat((from / markerName).c_str(), &st) == 0;
}

ImportError alreadyImported(const fs::path& from)
{
    return ImportError(from.string() + " was already imported (it is marked as moved)");
}

std::string stopFirst()
{
    return "Stop it first (Ctrl-C in its terminal), then import again.";
}

// Step 7: the provisional marker, created exclusively so that a second import cannot start.
void placeMarker(const fs::path& from)
{
    const fs::path marker = from / markerName;
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw alreadyImported(from);
        throw ImportError("cannot mark " + from.string() + " as moved (errno " + std::to_string(errno) + ")");
    }
    static constexpr std::string_view provisional = "{\"importing\":true}\n";
    (void)!::write(fd, provisional.data(), provisional.size());
    ::close(fd);
}

ConfigData checkedConfig(const ConfigData& old)
{
    ConfigData config;
    config.settings = old.settings;
    // std::map iterates in key order, so the bot reported does not depend on the file's order.
    for (const auto& [key, entry] : old.bots) {
        const char* reason = nullptr;
        if (!Bot::isValidKey(key))
            reason = "bot key must be 1-32 chars: a-z, 0-9, '-'";
        else if (!Bot::isValidSessionId(entry.sessionId))
            reason = "session id must be numeric";
        if (reason != nullptr)
            throw ImportError("bot \"" + key + "\" in the old config is not valid: " + reason);
        config.bots[key] = entry;
    }
    return config;
}

StateData chosenCursors(const StateData& old, const ConfigData& config)
{
    StateData state;
    for (const auto& [key, cursor] : old.cursors) {
        const auto bot = config.bots.find(key);
        if (bot == config.bots.end())
            continue;
        const std::string session = cursor.sessionId.value_or(bot->second.sessionId);
        if (session != bot->second.sessionId)
            continue;
        Cursor kept = cursor;
        kept.sessionId = session;
        state.cursors[key] = std::move(kept);
    }
    return state;
}

// One file of the data folder the import wrote: its bytes before (none: it did not exist) and
// its fingerprint as the import's write left it.
struct Written {
    fs::path file;
    std::optional<std::string> before;
    std::string fingerprint;
};

// One import from step 8 on: the marker is placed and every failure must be rolled back.
class ImportRun {
public:
    ImportRun(fs::path from, Home to, std::set<std::string> keep, double now)
        : from_(std::move(from)), to_(std::move(to)), keep_(std::move(keep)), now_(now)
    {
    }

    asio::awaitable<Report> steps();
    // Puts back what the import wrote while the store locks are held, then gives the locks up.
    asio::awaitable<void> rollBack();
    void releaseLocks();

private:
    // `fingerprint` is the one the store took under the file's lock: a writer that came in
    // after the lock was given up must not count as the import's write.
    void noteWritten(const fs::path& file, std::string fingerprint)
    {
        Written w{file, std::nullopt, std::move(fingerprint)};
        if (const auto it = before_.find(file.string()); it != before_.end())
            w.before = it->second;
        written_.push_back(std::move(w));
    }

    fs::path from_;
    Home to_;
    std::set<std::string> keep_;
    double now_;

    std::vector<TSLock> tsLocks_;
    FileLock configLock_;
    std::map<std::string, std::optional<std::string>> before_;
    std::vector<Written> written_;
};

asio::awaitable<Report> ImportRun::steps()
{
    // 8
    if (const auto pid = runningGateway(from_))
        throw ImportError("the old Velmora gateway is running (process " + std::to_string(*pid) + "). " + stopFirst(),
                          true);
    // 9
    for (const char* name : {"config.json", "state.json", "tokens.json"})
        tsLocks_.push_back(co_await TSLock::acquire(from_ / name, TSLock::timeoutMs));
    // 10: from here on this reading, taken under the earlier version's locks, is the one used.
    const Old old = load(from_);
    // 11
    ConfigStore configStore(to_.config());
    StateStore stateStore(to_.state());
    TokenStore tokenStore(to_.tokens(), to_.shortcuts());
    // 12
    configLock_ = co_await FileLock::acquire(to_.config(), FileLock::storeTimeoutMs);
    // 13
    configStore.load();
    stateStore.load();
    tokenStore.load();
    // 14
    if (!configStore.data().bots.empty() || !tokenStore.records().empty())
        throw ImportError("Velmora already has bots or Shortcuts in " + to_.root().string() +
                          "; import only into a new setup");
    // 15
    for (const fs::path& file : {to_.config(), to_.state(), to_.tokens()})
        before_[file.string()] = FileUtil::readIfExists(file);
    // 16, 17
    ConfigData config = checkedConfig(old.config);
    configStore.replace(config);
    noteWritten(to_.config(), configStore.fingerprint());
    // 18
    StateData state = chosenCursors(old.state, config);
    const auto cursors = static_cast<std::int64_t>(state.cursors.size());
    co_await stateStore.replaceAll(std::move(state));
    noteWritten(to_.state(), stateStore.fingerprint());
    // 19
    const SessionOf sessionOf = [&config](const std::string& key) -> std::optional<std::string> {
        const auto it = config.bots.find(key);
        if (it == config.bots.end())
            return std::nullopt;
        return it->second.sessionId;
    };
    std::vector<TokenRecord> records;
    for (const auto& object : old.tokens) {
        const bool bind = keep_.contains(JsonField::lenientString(object, "id").value_or(""));
        if (auto record = migrateTypeScriptToken(object, sessionOf, now_, bind))
            records.push_back(std::move(*record));
    }
    const auto usable = static_cast<std::int64_t>(
        std::count_if(records.begin(), records.end(), [](const auto& r) { return r.state != TokenState::retired; }));
    const auto total = static_cast<std::int64_t>(records.size());
    co_await tokenStore.importRecords(std::move(records));
    noteWritten(to_.tokens(), tokenStore.fingerprint());
    // 20. The user's home is the earlier folder's parent; saving a key does not read it.
    bool keyCopied = false;
    if (old.key) {
        keyCopied = Credentials(to_.apiKey(), from_.parent_path()).saveIfAbsent(*old.key);
        if (keyCopied)
            noteWritten(to_.apiKey(), FileUtil::fingerprint(to_.apiKey()));
    }
    // 21
    FileUtil::writeJSON(from_ / markerName, Marker{to_.root().string(), internetTime(now_)});
    co_return Report{static_cast<std::int64_t>(config.bots.size()), cursors, usable, total - usable, keyCopied};
}

asio::awaitable<void> ImportRun::rollBack()
{
    // The configuration lock is still held; the state and token files get theirs too, so that no
    // other writer of this program is overwritten.
    std::vector<FileLock> storeLocks;
    for (const fs::path& file : {to_.state(), to_.tokens()}) {
        const bool touched = std::any_of(written_.begin(), written_.end(), [&](const Written& w) {
            return w.file == file;
        });
        if (!touched)
            continue;
        try {
            storeLocks.push_back(co_await FileLock::acquire(file, FileLock::storeTimeoutMs));
        } catch (...) {
            // Busy for longer than a store allows: restored below all the same, as long as the
            // file still holds what the import wrote.
        }
    }
    for (const auto& w : written_) {
        // Someone else wrote the file since: theirs stays.
        if (FileUtil::fingerprint(w.file) != w.fingerprint)
            continue;
        try {
            if (w.before)
                FileUtil::writePrivateFile(w.file, *w.before);
            else
                ::unlink(w.file.c_str());
        } catch (...) {
        }
    }
    while (!storeLocks.empty())
        storeLocks.pop_back();
    ::unlink((from_ / markerName).c_str());
}

void ImportRun::releaseLocks()
{
    configLock_.release();
    while (!tsLocks_.empty())
        tsLocks_.pop_back();
}

} // namespace

asio::awaitable<Report> run(fs::path from, Home to, std::set<std::string> keep, double now, PortTest isListening)
{
    // 1, 2
    checkFolder(from);
    if (markerExists(from))
        throw alreadyImported(from);
    // 3, 4
    for (const std::int64_t port : load(from).ports)
        if (isListening && isListening(port))
            throw ImportError("something is listening on port " + std::to_string(port) +
                                  ": the old Velmora gateway may still be running. " + stopFirst(),
                              true);
    // 5, 6
    to.prepare();
    auto owner = OwnerLock::tryAcquire(to.gatewayLock());
    if (!owner)
        throw ImportError("Velmora is running for " + to.root().string() + "; quit it before importing");
    // 7
    placeMarker(from);

    ImportRun importRun(from, to, std::move(keep), now);
    std::exception_ptr failure;
    Report report;
    try {
        report = co_await importRun.steps();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await importRun.rollBack();
        importRun.releaseLocks();
        owner->release();
        std::rethrow_exception(failure);
    }
    importRun.releaseLocks();
    owner->release();
    co_return report;
}

} // namespace velmora::TSImport
