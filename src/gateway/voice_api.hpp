#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "core/ask/ask_types.hpp"
#include "core/conversation/conversation_types.hpp"
#include "core/store/bot.hpp"
#include "core/store/log.hpp"
#include "core/store/settings.hpp"
#include "core/store/token_record.hpp"
#include "gateway/voice_types.hpp"

namespace velmora {

class ActivityStore;
class ConversationService;
class Downloads;
class LabService;

// One member of a JSON request body: a string, a number (integers included), a Boolean, or
// anything else (null, an array, an object).
struct JOther {
    bool operator==(const JOther&) const = default;
};
using JValue = std::variant<std::string, double, bool, JOther>;
using JFields = std::map<std::string, JValue, std::less<>>;

// What the voice API needs of the rest of the gateway; the host binds each member to its stores
// and services. pin, takeOver, noteAnswer, activity, downloads and lab may be absent.
struct VoiceDeps {
    using Admit = std::function<asio::awaitable<VerifyResult>(std::string token, std::optional<std::string> bot,
                                                              TokenKind kind, bool use)>;
    using Ask = std::function<asio::awaitable<AskResult>(AskRequest)>;
    using Pin = std::function<asio::awaitable<VerifyResult>(std::string token, BotGrant grant)>;
    using TakeOver = std::function<asio::awaitable<bool>(std::string tokenId, std::optional<std::string> bot,
                                                         std::function<bool()> condition)>;
    using NoteAnswer = std::function<asio::awaitable<void>(std::string tokenId, bool here)>;

    // Checks a token for a bot (or none) and an endpoint kind; `use` marks a pending token used.
    Admit admit;
    Ask ask;
    // Admits the token for a bot chosen by voice and marks it used.
    Pin pin;
    // Makes a pending token active while the condition holds; true when it changed the token.
    TakeOver takeOver;
    // Records the token's first answer, here (this machine) or elsewhere.
    NoteAnswer noteAnswer;
    // None: the voice API makes one over `ask` and `log` (no follow-up wait, every grant kept).
    std::shared_ptr<ConversationService> conversation;
    std::function<asio::awaitable<Settings>()> settings;
    std::function<asio::awaitable<std::vector<Bot>>()> bots;
    // The bot-service key in use, kept out of every stored text.
    std::function<asio::awaitable<std::optional<std::string>>()> apiKey;
    std::shared_ptr<ActivityStore> activity;
    LogFn log;
    std::function<double()> now; // ms since 1970; default the system clock
    bool probeWait = false;
    std::int64_t probeUnitMs = 1000;
    std::shared_ptr<Downloads> downloads;
    std::shared_ptr<LabService> lab;
    std::int64_t maxBodyBytes = 16384;
};

// What Siri Shortcuts talk to: routes each HTTP request, reads its JSON body, admits its token and
// answers questions, loop steps, the bot list, lab steps, wait probes and download links. Runs
// without sockets: the server hands it a VoiceRequest and sends the VoiceResponse it returns.
// Lives on the core thread and is always owned by a shared_ptr, which each request holds.
class VoiceAPI : public std::enable_shared_from_this<VoiceAPI> {
public:
    // The outcome of reading a request body.
    struct Body {
        enum class Kind { fields, tooLarge, badJson };
        Kind kind = Kind::badJson;
        JFields fields;
    };

    static constexpr std::string_view expiredLinkText =
        "This link has expired or was already used. Make a new one in Velmora.";
    static constexpr std::size_t rememberedRuns = 1000;
    static constexpr double rateWindowMs = 60000;

    // `executor` is the core loop's.
    static std::shared_ptr<VoiceAPI> create(asio::any_io_executor executor, VoiceDeps deps);

    // Never fails: an error that gets through becomes a 500 with the English internal-error text.
    asio::awaitable<VoiceResponse> handle(VoiceRequest request);
    asio::awaitable<VoiceResponse> route(VoiceRequest request);
    asio::awaitable<Body> readBody(const VoiceRequest& request);

    // POST /v1/ask: a single question, or a loop step when "v" is "2".
    asio::awaitable<VoiceResponse> ask(VoiceRequest request, JFields fields);
    asio::awaitable<VoiceResponse> botList(VoiceRequest request);
    asio::awaitable<VoiceResponse> labStep(VoiceRequest request);
    asio::awaitable<VoiceResponse> probe(VoiceRequest request);
    asio::awaitable<VoiceResponse> download(std::string id);

    // Counts this request of the token and tells whether it is over the per-minute limit.
    asio::awaitable<bool> overLimit(std::string tokenId);
    // The run's number for activity records; a new one only for a starting, non-empty run id.
    std::optional<std::int64_t> runNumber(const std::string& run, bool start);

    // An integer member: a whole number within 64 bits (another finite number gives -1), or a
    // string of one to four digits after trimming; anything else, or none, gives `fallback`.
    static std::int64_t integer(const JValue* value, std::int64_t fallback);
    // The member, or nullptr.
    static const JValue* field(const JFields& fields, std::string_view name);
    // The JSON body's top-level members: bytes that are not UTF-8 become U+FFFD first, an empty
    // body reads as {}; none when it is not a JSON object.
    static std::optional<JFields> parseBody(std::string_view bytes);
    // Every UTF-8 byte but letters, digits and "-_.!~*'()" as "%XX"; none when the text is not UTF-8.
    static std::optional<std::string> percentEncoded(std::string_view text);
    // The lab-off reply text in a token's language.
    static std::string_view labOffText(ReplyLang lang);

    // For tests: the next wait-probe position.
    std::int64_t probeIndex() const { return probeIdx_; }

private:
    VoiceAPI(asio::any_io_executor executor, VoiceDeps deps);

    asio::awaitable<void> takeOver(const TokenRecord& record, std::optional<std::string> bot,
                                   std::shared_ptr<CancelSignal> signal);
    asio::awaitable<void> noteAnswer(const TokenRecord& record, const VoiceRequest& request);
    // The granted bots still configured with the granted session, in grant order.
    static std::vector<Bot> grantedBots(const TokenRecord& record, const std::vector<Bot>& bots);
    EntryContext entryContext(const std::string& token);
    std::function<asio::awaitable<bool>()> stillGranted(const std::string& token, const BotGrant& grant);
    void log(LogEvent event) const;
    void count(std::string_view endpoint, std::string_view outcome) const;

    asio::any_io_executor executor_;
    VoiceDeps d_;
    std::unordered_map<std::string, std::vector<double>> recent_;
    std::int64_t probeIdx_ = 0;
    std::unordered_map<std::string, std::int64_t> runNumbers_;
    std::deque<std::string> runOrder_;
    std::int64_t nextRun_ = 0;
};

// A loop step's refusal: say `message`, ask nothing, end, no run.
VoiceResponse loopError(int status, std::string_view message);

} // namespace velmora
