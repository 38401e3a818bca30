#include "model_states.hpp"

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "ui/app_prefs.hpp"
#include "ui/dev_seed.hpp"
#include "ui/model_world.hpp"

namespace velmora::test {

namespace {

constexpr double minuteMs = 60000.0;

Bot bot(std::string key, std::string name, std::string sessionId)
{
    Bot b;
    b.key = std::move(key);
    b.name = std::move(name);
    b.sessionId = std::move(sessionId);
    return b;
}

TokenInfo token(std::string id, std::string label, std::string botKey, std::string sessionId, double createdAt)
{
    TokenInfo t;
    t.id = std::move(id);
    t.label = std::move(label);
    t.bots = {BotGrant{std::move(botKey), std::move(sessionId)}};
    t.createdAt = createdAt;
    t.siriLang = "en-US";
    t.kind = TokenKind::ask;
    t.mode = ShortcutMode::single;
    return t;
}

// A signed Shortcut file in the token's folder, where the model looks for it.
void writeFile(ModelWorld& world, const TokenInfo& t)
{
    const auto dir = *world.script->artifacts / t.id;
    std::filesystem::create_directories(dir);
    FileUtil::writePrivateFile(dir / (t.label + ".shortcut"), "AEA1 signed");
}

ActivityRecord record(std::string id, double at, const TokenInfo& t, std::string question, std::string spoken,
                      std::string outcome)
{
    ActivityRecord r;
    r.id = std::move(id);
    r.at = at;
    r.durationMs = 6400;
    r.replyMs = 5100;
    r.tokenId = t.id;
    r.label = t.label;
    r.mode = "single";
    r.siriLang = "en-US";
    r.botKey = "velmora";
    r.botName = "velmora";
    if (!question.empty())
        r.question = std::move(question);
    if (!spoken.empty())
        r.spoken = std::move(spoken);
    r.outcome = std::move(outcome);
    return r;
}

void keySaved(ModelWorld& w)
{
    w.script->savedKey = std::string(DevSeed::fakeKey);
    w.script->credential = Credential{std::string(DevSeed::fakeKey), CredentialSource::saved};
}

void keyOk(ModelWorld& w)
{
    w.script->access = AcceptedState::ok;
}

void bots(ModelWorld& w)
{
    w.script->bots = {bot("velmora", "velmora", "101"), bot("kitchen", "Kitchen", "202")};
    for (const auto& b : w.script->bots)
        w.script->cursors[b.key] = Cursor{"7", "7", 0, std::nullopt};
}

void shortcut(ModelWorld& w)
{
    w.script->artifacts = w.dir / "artifacts";
    const double now = FileUtil::nowMs();
    auto t = token("a1b2c3d4e5f6", "Ask velmora", "velmora", "101", now - 10 * minuteMs);
    writeFile(w, t);
    w.script->tokens.push_back(t);
}

void home(ModelWorld& w)
{
    const double now = FileUtil::nowMs();
    TokenInfo& used = w.script->tokens.front();
    used.state = TokenState::active;
    used.activatedAt = now - 9 * minuteMs;
    used.usedAt = now - 9 * minuteMs;
    used.answeredHereAt = now - 9 * minuteMs;
    w.script->activity = {
        record("00000000000000a4", now - 2 * minuteMs, used, "What should I cook tonight?",
               "How about a lemon risotto? It takes about thirty minutes.", "answered"),
        record("00000000000000a3", now - 4 * minuteMs, used, "Is it going to rain tomorrow?", "",
               "no-reply:disconnect"),
        record("00000000000000a2", now - 6 * minuteMs, used, "", "", "refused"),
        record("00000000000000a1", now - 9 * minuteMs, used, "Hello", "Hello! How can I help?", "answered"),
    };
    w.script->status.lastAt = now - 2 * minuteMs;
    w.script->status.lastOutcome = "answered";
    w.script->settings.usageCounts = false;  // the usage question answered

    auto kitchen = token("0f1e2d3c4b5a", "Ask Kitchen", "kitchen", "202", now - 5 * minuteMs);
    writeFile(w, kitchen);
    w.script->tokens.push_back(kitchen);  // after the last use of `used`
}

// The home page with nothing to warn of: the computer kept awake, texts kept, the hints done,
// and requests of every kind (a long answer, a question cut at the limit, a script partly spoken,
// markup that must show as typed).
void homeReady(ModelWorld& w)
{
    w.script->status.awake = true;
    w.script->status.textHistory = true;
    Home home(w.dir / "data");
    home.prepare();
    AppPrefs prefs = AppPrefs::load(home);
    prefs.macHintsDone = true;
    prefs.save(home);

    const double now = FileUtil::nowMs();
    const TokenInfo& used = w.script->tokens.front();
    auto tags = record("00000000000000a8", now - minuteMs, used, "What does <b>bold</b> look like?",
                       "Like <b>this</b>, or <a href=\"https://example.com\">a link</a>.", "answered");
    auto cut = record("00000000000000a7", now - 1.5 * minuteMs, used,
                      "Could you tell me every single thing there is to know about the history of",
                      "That is a long story. Let us start with the short version of it.", "answered");
    cut.tooLong = true;
    auto story = record("00000000000000a6", now - 1.7 * minuteMs, used, "Tell me a bedtime story",
                        "Once upon a time there was a small robot who lived in a kitchen. Every night it "
                        "counted the spoons, folded the towels and hummed to the fridge. One night the fridge "
                        "hummed back, and the two of them talked until morning about the stars they had never "
                        "seen, the oceans they had only heard of and the bread that rose in the dark.",
                        "answered");
    story.reason = "script-partial";
    w.script->activity.insert(w.script->activity.begin(), {tags, cut, story});
    w.script->status.lastAt = now - minuteMs;
}

// The usage question not answered yet.
void homeUsage(ModelWorld& w)
{
    w.script->settings.usageCounts = std::nullopt;
}

// The gateway could not start.
void homeFailed(ModelWorld& w)
{
    w.script->startFails = true;
}

// Set up, and nothing asked yet.
void homeEmpty(ModelWorld& w)
{
    w.script->activity.clear();
    w.script->status.lastAt = std::nullopt;
    w.script->status.lastOutcome = std::nullopt;
}

// The Siri language was English and is German now: both Shortcuts are offered for remaking.
void languageChanged(ModelWorld& w)
{
    w.script->settings.siriLang = "de-DE";
    Home home(w.dir / "data");
    home.prepare();
    AppPrefs prefs = AppPrefs::load(home);
    prefs.siriLangBefore = "en-US";
    prefs.save(home);
}

void keyRejected(ModelWorld& w)
{
    w.script->access = AcceptedState::rejected;
    w.script->login = LoginStatus::usable;
}

void keyLogin(ModelWorld& w)
{
    w.script->credential = Credential{std::string(DevSeed::fakeKey), CredentialSource::bdkLogin};
    w.script->login = LoginStatus::usable;
    w.script->access = AcceptedState::ok;
}

void botsLoose(ModelWorld& w)
{
    w.script->bots[1].strictEcho = false;
}

// The earlier version's folder as it left it: its key, two bots and four tokens (one in use
// through its session, two without a session of which one belongs to a bot it no longer has,
// one retired).
void legacy(ModelWorld& w)
{
    const auto folder = w.dir / "user" / ".velmora";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const auto put = [&](const char* name, const nlohmann::json& value) {
        FileUtil::writePrivateFile(folder / name, value.dump());
    };
    put("config.json", {{"bots",
                         {{"kitchen", {{"name", "Kitchen"}, {"sessionId", "202"}}},
                          {"velmora", {{"name", "velmora"}, {"sessionId", "101"}}}}}});
    put("tokens.json", {{"tokens",
                         {{{"id", "a0a0a0a0a0a0"}, {"bot", "velmora"}, {"label", "Ask velmora"},
                           {"state", "active"}, {"sessionId", "101"}},
                          {{"id", "b1b1b1b1b1b1"}, {"bot", "kitchen"}, {"label", "Ask Kitchen"}, {"state", "active"}},
                          {{"id", "c2c2c2c2c2c2"}, {"bot", "garage"}, {"label", "Ask Garage"}, {"state", "active"}},
                          {{"id", "d3d3d3d3d3d3"}, {"bot", "velmora"}, {"label", "Old velmora"},
                           {"state", "retired"}}}}});
    put("secrets.json", {{"bdkApiKey", "vz-earlier-key-0123456789"}});
}

void movedElsewhere(ModelWorld& w)
{
    w.placement = AppPlacement::elsewhere;
}

// Nothing can sign here: the Shortcut on offer was made unsigned.
void noSigner(ModelWorld& w)
{
    w.signs = false;
    w.script->artifacts = w.dir / "artifacts";
    const auto t = token("a1b2c3d4e5f6", "Ask velmora", "velmora", "101", FileUtil::nowMs() - 10 * minuteMs);
    const auto dir = *w.script->artifacts / t.id;
    std::filesystem::create_directories(dir);
    FileUtil::writePrivateFile(dir / (t.label + ".unsigned.shortcut"), "<plist/>");
    w.script->tokens.push_back(t);
}

// Beside the home state's two: an entry Shortcut for both bots and one removed since, a
// conversation Shortcut built for the gateway's earlier address, a lab Shortcut for German, and
// a retired Shortcut that is not listed; a third bot with the name of the second.
void shortcutsAll(ModelWorld& w)
{
    const double now = FileUtil::nowMs();
    auto entry = token("e1e1e1e1e1e1", "Ask any bot", "velmora", "101", now - 30 * minuteMs);
    entry.bots = {BotGrant{"velmora", "101"}, BotGrant{"kitchen", "202"}, BotGrant{"garage", "303"}};
    entry.mode = ShortcutMode::entry;
    entry.state = TokenState::active;
    entry.activatedAt = now - 29 * minuteMs;
    auto chat = token("c2c2c2c2c2c2", "Chat with Kitchen", "kitchen", "202", now - 3 * 24 * 60 * minuteMs);
    chat.mode = ShortcutMode::conversation;
    chat.state = TokenState::active;
    chat.activatedAt = chat.createdAt;
    auto lab = token("1a1a1a1a1a1a", "Frag velmora", "velmora", "101", now - 20 * minuteMs);
    lab.kind = TokenKind::lab;
    lab.siriLang = "de-DE";
    lab.state = TokenState::active;
    lab.activatedAt = now - 19 * minuteMs;
    auto old = token("0d0d0d0d0d0d", "Old velmora", "velmora", "101", now - 90 * 24 * 60 * minuteMs);
    old.state = TokenState::retired;
    for (auto* t : {&old, &chat, &lab, &entry})
        w.script->tokens.insert(w.script->tokens.begin(), *t);
    // A second bot of the same name, which only its number can pick in an entry Shortcut.
    w.script->bots.push_back(bot("kitchen-2", "Kitchen", "404"));
    w.script->cursors["kitchen-2"] = Cursor{"7", "7", 0, std::nullopt};
    Home home(w.dir / "data");
    home.prepare();
    AppPrefs prefs = AppPrefs::load(home);
    prefs.builtFor[chat.id] = "old-pc.local:8765";
    prefs.save(home);
}

// The release check found a newer version on the maker's site.
void update(ModelWorld& w)
{
    w.script->latest = LatestRelease{"9.1.0", "https://velmora.app/download/velmora-9.1.0.tar.gz", "00", std::nullopt};
}

// Start at login waits for the approval, and the last change of it failed.
void loginPending(ModelWorld& w)
{
    w.loginItem = LoginItemState::needsApproval;
    w.loginFailure = LoginItemError::Kind::failed;
}

void translocated(ModelWorld& w)
{
    w.placement = AppPlacement::translocated;
}

struct State {
    const char* name;
    const char* base;  // the state it builds on; none for the first
    std::function<void(ModelWorld&)> add;
};

const std::vector<State>& states()
{
    static const std::vector<State> all{
        {"first-start", nullptr, [](ModelWorld&) {}},
        {"key-saved", "first-start", keySaved},
        {"key-ok", "key-saved", keyOk},
        {"bots", "key-ok", bots},
        {"shortcut", "bots", shortcut},
        {"home", "shortcut", home},
        {"key-rejected", "key-saved", keyRejected},
        {"key-login", "first-start", keyLogin},
        {"bots-loose", "bots", botsLoose},
        {"legacy", "first-start", legacy},
        {"moved-elsewhere", "legacy", movedElsewhere},
        {"translocated", "first-start", translocated},
        {"language-changed", "home", languageChanged},
        {"no-signer", "bots", noSigner},
        {"home-ready", "home", homeReady},
        {"home-usage", "home-ready", homeUsage},
        {"home-failed", "home-ready", homeFailed},
        {"home-empty", "home-ready", homeEmpty},
        {"shortcuts-all", "home", shortcutsAll},
        {"update", "home", update},
        {"login-pending", "first-start", loginPending},
    };
    return all;
}

const State* find(const char* name)
{
    for (const auto& s : states())
        if (std::string_view(s.name) == name)
            return &s;
    return nullptr;
}

} // namespace

QStringList ModelStates::names()
{
    QStringList out;
    for (const auto& s : states())
        out << QString::fromLatin1(s.name);
    return out;
}

bool ModelStates::apply(const QString& name, ModelWorld& world)
{
    const std::string wanted = name.toStdString();
    std::vector<const State*> chain;
    for (const State* s = find(wanted.c_str()); s; s = s->base ? find(s->base) : nullptr)
        chain.push_back(s);
    if (chain.empty())
        return false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->add(world);
    return true;
}

} // namespace velmora::test
