/*
 * Fills a developer user home with sample data and puts sample questions to a local gateway. The
 * writers take the user home from their caller and make the private folder before any file goes
 * into it, so they can run on an empty home. The question texts share one grouping of Siri
 * languages, so the sample questions and the activity record's question agree on the language.
 * Reading a token out of a Shortcut file and asking with a token are separate steps, joined only
 * by the token's text; both swallow their failures, while the writers let theirs through.
 */
#include "ui/dev_seed.hpp"

#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/housekeeping/ts_import.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "core/store/token_store.hpp"
#include "core/text/regex.hpp"
#include "core/text/text.hpp"
#include "ui/raw_names.hpp"

namespace velmora::DevSeed {

namespace fs = std::filesystem;

namespace {

// The names stand in the order of Level's enumerators, and the 7 is their count. A new level needs
// its name at the same position here.
constexpr RawNames<Level, 7> levelNames{{"none", "key", "bot", "shortcut", "activity", "entry", "shortcuts"}};

enum class Group { traditional, simplified, other };

// The two exact names are tested first because they also begin with "zh": the prefix test alone
// would put "zh-TW" with the simplified group.
Group groupOf(std::string_view siriLang)
{
    if (siriLang == "zh-TW" || siriLang == "zh-HK")
        return Group::traditional;
    return siriLang.starts_with("zh") ? Group::simplified : Group::other;
}

// A file is read only up to this size: a Shortcut's document is a few kilobytes.
constexpr std::size_t maxShortcutBytes = 4 * 1024 * 1024;

} // namespace

std::string_view rawValue(Level level)
{
    return levelNames.of(level);
}

std::optional<Level> levelFrom(std::string_view raw)
{
    return levelNames.from(raw);
}

std::string sha256Hex(std::string_view text)
{
    return TokenStore::sha256Hex(text);
}

void writeFakeLogin(const fs::path& userHome)
{
    // Credentials supplies the path, so the location is not spelled out a second time here.
    const fs::path file = Credentials(fs::path(), userHome).loginFile();
    FileUtil::ensurePrivateDir(file.parent_path());
    nlohmann::ordered_json login;
    login["apiKey"] = fakeKey;
    login["backendUrl"] = Credentials::cursorBackend;
    FileUtil::writePrivateFile(file, login.dump());
}

void writeLegacyFolder(const fs::path& userHome, double nowMs)
{
    const fs::path dir = TSImport::defaultSource(userHome);
    FileUtil::ensurePrivateDir(dir);
    // One day in milliseconds: a nowMs of 1700000000000 gives 1699913600000. Every date in the
    // four files is this one value.
    const double ts = nowMs - 86400000.0;
    using nlohmann::json;

    // The keys "velmora" and "kitchen" are what the "bot" fields of the tokens below refer to; the
    // display name "Kitchen" differs from its key in case. The first bot's session id recurs in
    // the state and in its tokens, so change it in all of them together.
    json config = {
        {"bots",
         {{"velmora", {{"name", "velmora"}, {"sessionId", "14752726"}, {"strictEcho", true}}},
          {"kitchen", {{"name", "Kitchen"}, {"sessionId", "555"}, {"strictEcho", true}}}}},
        {"settings", {{"siriLang", "en-US"}, {"port", 18927}, {"setupPort", 18928}}},
    };
    json state = {
        {"cursors",
         {{"velmora", {{"cursor", "-1"}, {"maxSeq", "0"}, {"syncedAt", ts}, {"sessionId", "14752726"}}}}},
    };
    // Two active tokens, one for each bot, and a retired one, which has a retiredAt and no
    // activatedAt. The kitchen token carries no session id.
    json tokens = {
        {"tokens",
         json::array({
             {{"id", "1e9ac0ffee01"}, {"hash", sha256Hex(legacyToken)}, {"bot", "velmora"}, {"label", "House Butler"},
              {"state", "active"}, {"createdAt", ts}, {"activatedAt", ts}, {"siriLang", "en-US"},
              {"sessionId", "14752726"}},
             {{"id", "1e9ac0ffee02"}, {"hash", sha256Hex(legacyToken2)}, {"bot", "kitchen"},
              {"label", "Kitchen Helper"}, {"state", "active"}, {"createdAt", ts}, {"activatedAt", ts},
              {"siriLang", "en-US"}},
             {{"id", "1e9ac0ffee03"}, {"hash", sha256Hex(legacyToken3)}, {"bot", "velmora"}, {"label", "Ask Velmora"},
              {"state", "retired"}, {"createdAt", ts}, {"retiredAt", ts}, {"siriLang", "en-US"},
              {"sessionId", "14752726"}},
         })},
    };
    json secrets = {{"bdkApiKey", fakeKey}};

    // Four separate writes: when one throws, the files written before it stay.
    FileUtil::writeJSON(dir / "config.json", config);
    FileUtil::writeJSON(dir / "state.json", state);
    FileUtil::writeJSON(dir / "tokens.json", tokens);
    FileUtil::writeJSON(dir / "secrets.json", secrets);
}

void writeLegacyFolder(const fs::path& userHome)
{
    writeLegacyFolder(userHome, FileUtil::nowMs());
}

const std::array<std::string_view, 4>& questions(std::string_view siriLang)
{
    // The arrays are static because the function returns a reference, which must outlive the call.
    static constexpr std::array<std::string_view, 4> traditional{"週末怎麼安排？", "現在幾點？", "明天會下雨嗎？",
                                                                 "給我講個笑話"};
    static constexpr std::array<std::string_view, 4> simplified{"周末怎么安排？", "现在几点？", "明天会下雨吗？",
                                                                "给我讲个笑话"};
    static constexpr std::array<std::string_view, 4> other{"Plan my weekend", "What time is it?",
                                                           "Will it rain tomorrow?", "Tell me a joke"};
    switch (groupOf(siriLang)) {
    case Group::traditional:
        return traditional;
    case Group::simplified:
        return simplified;
    case Group::other:
        break;
    }
    return other;
}

std::string_view recordQuestion(std::string_view siriLang)
{
    switch (groupOf(siriLang)) {
    case Group::traditional:
        return "客廳燈關了嗎？";
    case Group::simplified:
        return "客厅灯关了吗？";
    case Group::other:
        break;
    }
    return "Are the lights off?";
}

std::optional<std::string> token(const std::optional<fs::path>& file)
{
    if (!file)
        return std::nullopt;
    std::optional<std::string> text;
    try {
        text = FileUtil::readIfExists(*file, maxShortcutBytes);
    } catch (...) {
        // Whatever the read throws ends as "no token", the same answer as for a missing file.
        return std::nullopt;
    }
    if (!text || !Text::isValidUtf8(*text))
        return std::nullopt;
    // The header's name, then as closely as possible the string value stored for it.
    static const Text::Regex header(R"(X-Velmora-Token</string>[\s\S]*?<key>string</key>\s*<string>([^<]+)</string>)");
    // The match is the whole stretch from the header's name to the end of the value's closing tag,
    // so the value still has to be cut out of it.
    const auto match = header.firstMatch(*text);
    if (!match)
        return std::nullopt;
    // Searching from the back matters: the match already holds a closing tag right after the
    // header's name, and the value's tags are the last pair.
    const auto open = match->rfind("<string>");
    const auto close = match->rfind("</string>");
    // The 8 is the length of "<string>". With open at 60 and a value of three characters, close is
    // 71 and the length is 71 - 60 - 8 = 3. The last test keeps that unsigned subtraction from
    // wrapping round.
    if (open == std::string::npos || close == std::string::npos || close < open + 8)
        return std::nullopt;
    return match->substr(open + 8, close - open - 8);
}

void ask(std::int64_t port, std::string_view token, std::string_view bot, std::string_view text)
{
    HTTPRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/v1/ask";
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}, {"X-Velmora-Token", std::string(token)}};
    nlohmann::json body = {{"bot", std::string(bot)}, {"text", std::string(text)}};
    // Invalid UTF-8 in the text is replaced instead of making dump throw. That matters here
    // because the body is built outside the try block below.
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.timeoutMs = askTimeoutMs;
    try {
        asio::io_context loop;
        // The transport holds on to the loop's work, so it is declared after the loop and
        // destroyed before it.
        CurlTransport transport(loop);
        runBlocking(loop, transport.send(std::move(request)));
    } catch (...) {
        // Seeding only puts questions in; what the gateway answers does not matter.
    }
}

} // namespace velmora::DevSeed
