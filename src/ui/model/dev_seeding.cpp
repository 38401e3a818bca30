/*
 * Fills a developer run with sample data in stages, each building on the one before: key, bot,
 * signed Shortcut, activity, entry Shortcut, and finally a Chinese and a revoked one. run()
 * returns as soon as the requested level is reached or something the next stage needs is missing.
 * It works through the model's actions and reads their effects back from the snapshot, so a
 * refresh has to lie between a change and the code that reads it.
 */
#include "ui/model/dev_seeding.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/store/file_util.hpp"
#include "core/store/random.hpp"
#include "ui/model/app_model.hpp"

namespace velmora::DevSeed {

namespace {

// 24 x 60 x 60 x 1000 = 86,400,000, so the sample record is dated one day back.
constexpr double dayMs = 86400000.0;

ShortcutInput askFor(std::string key, std::optional<std::string> name = std::nullopt)
{
    ShortcutInput input;
    input.bot = std::move(key);
    input.name = std::move(name);
    return input;
}

// Empties the notices the seeding's actions left, then shows the seeded state.
UiTask<void> finish(AppModel& model)
{
    model.setToasts({});
    co_await model.refresh();
}

} // namespace

UiTask<void> run(AppModel& model, Level level)
{
    if (!model.env().dev)
        co_return;
    co_await model.refresh();
    if (level == Level::none)
        co_return;

    if (!model.snapshot().credential)
        co_await model.saveKey(std::string(fakeKey));
    if (level == Level::key)
        co_return;

    // Adds a bot only when there is none, so a run on data that is already filled reuses the first
    // bot found.
    if (model.snapshot().bots.empty())
        co_await model.addByName(std::string(fakeBot), std::string(fakeBot), true);
    if (level == Level::bot)
        co_return;

    // A signed ask Shortcut for the first bot.
    if (model.snapshot().bots.empty())
        co_return;
    // Copied, not referenced, because later refreshes replace the snapshot these come from.
    const std::string botKey = model.snapshot().bots.front().key;
    const std::string botName = model.snapshot().bots.front().name;
    model.markLanguageSeen();
    if (!model.snapshot().appleSigning) {
        SettingsPatch patch;
        patch.appleSigning = true;
        const bool written = co_await model.writeSettings(std::move(patch));
        // Brings the new setting into the snapshot before the Shortcut is made. After a failed
        // write the seeding goes on with the old setting.
        if (written)
            co_await model.refresh();
    }
    const auto made = co_await model.makeShortcut(askFor(botKey), true);
    if (!made || level == Level::shortcut)
        co_return;

    // An old activity record, and four questions through the running gateway.
    const auto built = model.builds().find(made->tokenId);
    if (built == model.builds().end())
        co_return;
    // Copied before the wait, so that the iterator into builds() is not needed once the task has
    // been suspended.
    const auto file = built->second.file;
    const auto token = co_await onWorker(&model, [file] { return DevSeed::token(file); });
    if (!token || !model.status())
        co_return;
    const std::int64_t port = model.status()->port;
    const std::string siriLang = model.snapshot().siriLang;

    ActivityRecord record;
    record.id = Random::hex(8);
    record.at = FileUtil::nowMs() - dayMs;
    record.durationMs = 9200;
    record.replyMs = 3100;
    record.tokenId = made->tokenId;
    record.label = made->name;
    record.mode = "ask";
    record.siriLang = siriLang;
    record.botKey = botKey;
    record.botName = botName;
    record.question = std::string(recordQuestion(siriLang));
    record.outcome = "upstream";
    record.reason = "timeout";
    co_await model.host().addActivity(std::move(record));
    // Asked one after the other: each call is awaited on a worker before the next one starts, and
    // holds its own copies of the token and key.
    for (const auto question : questions(siriLang))
        co_await onWorker(&model, [port, token = *token, botKey, question] { ask(port, token, botKey, question); });
    if (level == Level::activity) {
        co_await finish(model);
        co_return;
    }

    // An entry Shortcut over every bot, a second one added when needed.
    if (model.snapshot().bots.size() < 2)
        co_await model.addByName(std::string(fakeBot2), std::string(fakeBot2), true);
    ShortcutInput entry;
    entry.entry = true;
    // Nothing suspends inside this loop, so the snapshot cannot be replaced while it is walked.
    for (const auto& bot : model.snapshot().bots)
        entry.bots.push_back(bot.key);
    co_await model.makeShortcut(std::move(entry), true);
    if (level == Level::entry) {
        co_await finish(model);
        co_return;
    }

    // One Shortcut made for Simplified Chinese, and one made and revoked at once.
    const std::string before = model.snapshot().siriLang;
    co_await model.setLanguages(std::string("zh-CN"), std::nullopt, std::nullopt, std::nullopt, false);
    co_await model.makeShortcut(askFor(botKey, "居家对话"), true);
    co_await model.setLanguages(before, std::nullopt, std::nullopt, std::nullopt, false);
    const auto old = co_await model.makeShortcut(askFor(botKey, "Old Help"), true);
    if (old)
        co_await model.revoke(old->tokenId);
    co_await finish(model);
}

} // namespace velmora::DevSeed
