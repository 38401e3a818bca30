#include "model_states.hpp"

#include <functional>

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

struct State {
    const char* name;
    std::function<void(ModelWorld&)> add;
};

const std::vector<State>& states()
{
    static const std::vector<State> all{
        {"first-start", [](ModelWorld&) {}},
        {"key-saved", keySaved},
        {"key-ok", keyOk},
        {"bots", bots},
        {"shortcut", shortcut},
        {"home", home},
        {"language-changed", languageChanged},
    };
    return all;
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
    const auto& all = states();
    std::size_t last = 0;
    while (last < all.size() && name != QLatin1String(all[last].name))
        ++last;
    if (last == all.size())
        return false;
    for (std::size_t i = 0; i <= last; ++i)
        all[i].add(world);
    return true;
}

} // namespace velmora::test
