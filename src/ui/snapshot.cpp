/*
 * Converts store records into the plain values the interface reads, and answers lookups on them.
 * Absent optional settings and token fields get their defaults here, so readers need not repeat
 * them. The lookups search in order and change nothing.
 */
#include "ui/snapshot.hpp"

#include "core/store/bot.hpp"
#include "core/store/settings.hpp"

namespace velmora {

BotView BotView::from(const Bot& bot, bool synced)
{
    // Filled by position, so the order must follow the fields of BotView.
    return BotView{bot.key, bot.name, bot.sessionId, bot.strictEcho, synced};
}

TokenView TokenView::from(const TokenInfo& info, bool hasFile, std::optional<std::string> builtFor)
{
    TokenView view;
    view.id = info.id;
    for (const auto& grant : info.bots)
        view.bots.push_back(grant.key);
    view.state = info.state;
    view.label = info.label;
    // A record without a locale or kind is shown with the default Siri locale and as an "ask"
    // token, while an absent mode stays absent.
    view.siriLang = info.siriLang.value_or(std::string(Langs::defaultSiriLang));
    view.kind = info.kind.value_or(TokenKind::ask);
    view.mode = info.mode;
    view.createdAt = info.createdAt;
    view.activatedAt = info.activatedAt;
    view.replaces = info.replaces;
    view.hasFile = hasFile;
    view.builtFor = std::move(builtFor);
    view.usedAt = info.usedAt;
    view.answeredHereAt = info.answeredHereAt;
    view.answeredElsewhereAt = info.answeredElsewhereAt;
    view.otherAccount = info.otherAccount.value_or(false);
    return view;
}

std::string TokenView::bot() const
{
    return bots.empty() ? std::string() : bots.front();
}

bool TokenView::waitingForAnswer() const
{
    return state == TokenState::pending && usedAt.has_value();
}

void Snapshot::applySettings(const Settings& settings)
{
    // An absent or unknown code counts as English, whose Siri locale is the default one.
    siriLang = std::string(info(Langs::langOfSiri(settings.siriLang)).siri);
    phoneLang = langFrom(settings.phoneLang).value_or(Lang::en);
    appleSigning = settings.appleSigning.value_or(false);
    usageCounts = settings.usageCounts.value_or(false);
    // Keeps a refusal apart from a question not yet answered: a stored false gives usageCounts
    // false and usageAsked true, an absent value gives false for both.
    usageAsked = settings.usageCounts.has_value();
    // On unless switched off, unlike signing and usage counts, which need a stored yes.
    updateCheck = settings.updateCheck.value_or(true);
}

// The pointer leads into this snapshot's own vector, so it must not outlive the snapshot or a
// change to its bots; token() works the same way.
const BotView* Snapshot::bot(std::string_view key) const
{
    for (const auto& b : bots)
        if (b.key == key)
            return &b;
    return nullptr;
}

const TokenView* Snapshot::token(std::string_view id) const
{
    for (const auto& t : tokens)
        if (t.id == id)
            return &t;
    return nullptr;
}

std::vector<TokenView> Snapshot::liveTokens() const
{
    std::vector<TokenView> live;
    for (const auto& t : tokens)
        if (t.state != TokenState::retired)
            live.push_back(t);
    return live;
}

std::string Snapshot::gatewayAddress(std::string_view hostName, std::int64_t port)
{
    return "http://" + std::string(hostName) + ".local:" + std::to_string(port);
}

std::int64_t Snapshot::gatewayPort(const std::optional<GatewayStatus>& status, std::optional<std::int64_t> optionPort,
                                   std::int64_t settingPort)
{
    // With a gateway running on 8081, an option of 9000 and a setting of 8080, the result is 8081;
    // once it stops, 9000; without the option, 8080.
    if (status && status->running)
        return status->port;
    return optionPort.value_or(settingPort);
}

} // namespace velmora
