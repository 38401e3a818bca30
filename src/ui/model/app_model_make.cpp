/*
 * Turns a request into a finished Shortcut and keeps track of its file. profile resolves bots,
 * languages, name and address into a plan, which preview only displays and makeSteps hands to the
 * backend. makeShortcut wraps makeSteps, turns exceptions into a toast and sets build_;
 * makeReplacements calls it once per token and then sets the batch. makeSteps records each file in
 * builds_, where builtFile looks first before it searches the disk.
 */
#include "ui/model/app_model.hpp"

#include <algorithm>
#include <utility>

#include "core/conversation/chooser.hpp"
#include "core/conversation/end_words.hpp"
#include "core/shortcut/shortcut_maker.hpp"
#include "core/text/url.hpp"
#include "ui/app_error.hpp"

// Shortcut making: the profile of a request and its preview, the signing consent, one Shortcut or
// a batch of replacements, the bots of an issued Shortcut, and the file of a made one.
namespace velmora {

namespace {

ShortcutKind kindOf(const ShortcutInput& input)
{
    // entry outranks conversation when both are set.
    if (input.entry)
        return ShortcutKind::entry;
    return input.conversation ? ShortcutKind::conversation : ShortcutKind::ask;
}

// An empty text names nothing.
std::optional<std::string> given(const std::optional<std::string>& text)
{
    return text && !text->empty() ? text : std::nullopt;
}

std::string trimSpacesAndTabs(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Both positions are inclusive, hence the added one: in a tab, a space, "ab" and a space,
    // first is 2 and last is 3, so two characters are taken.
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The configured bot of each key, in the order asked; the first unknown key fails.
std::vector<Bot> botsFor(const std::vector<std::string>& keys, const std::vector<Bot>& configured)
{
    std::vector<Bot> out;
    // Keys are matched exactly and duplicates are kept. An empty list gives an empty result, which
    // callers must refuse themselves.
    for (const auto& key : keys) {
        const auto it = std::find_if(configured.begin(), configured.end(), [&](const Bot& b) { return b.key == key; });
        if (it == configured.end())
            throw AppError("not-found");
        out.push_back(*it);
    }
    return out;
}

// The pointer refers into the given vector, so it is valid only while that vector lives unchanged.
// Null means no id or no match.
const TokenInfo* findToken(const std::vector<TokenInfo>& tokens, const std::optional<std::string>& id)
{
    if (!id)
        return nullptr;
    const auto it = std::find_if(tokens.begin(), tokens.end(), [&](const TokenInfo& t) { return t.id == *id; });
    return it == tokens.end() ? nullptr : &*it;
}

} // namespace

// Resolves a request without making or storing a Shortcut, so preview, buildView and makeSteps
// share the same rules. It throws AppError for an unknown bot, an empty entry list or an unusable
// address.
UiTask<AppModel::ShortcutPlan> AppModel::profile(ShortcutInput input)
{
    // Both refreshes come before the reads, so bots, settings and tokens are not taken from an
    // older state.
    co_await backend_->refreshConfig();
    co_await backend_->refreshTokens();
    const std::vector<Bot> configured = co_await backend_->bots();
    ShortcutPlan plan;
    plan.bots = botsFor(input.entry ? input.bots : std::vector<std::string>{input.bot}, configured);
    // Only an entry Shortcut can get here with no bots; the other kinds ask for exactly one key,
    // and an unknown key has already thrown.
    if (plan.bots.empty())
        throw AppError("entry-none");
    const Settings settings = co_await backend_->settings();
    const std::vector<TokenInfo> tokens = co_await backend_->tokens();

    const auto name = input.name ? ShortcutInput::phrase(*input.name) : std::nullopt;
    // The request's language counts if Siri knows it, then the stored setting, then the default.
    const std::string siriLang = Langs::isSiriLang(input.siriLang)
                                     ? *input.siriLang
                                     : settings.siriLang.value_or(std::string(Langs::defaultSiriLang));
    const std::string phoneLang = settings.phoneLang.value_or("en");
    const auto replaces = given(input.replaces);
    const TokenInfo* replaced = findToken(tokens, replaces);
    const auto keep = replaced ? std::optional<std::string>(replaced->label) : std::nullopt;
    // Follows replacements that were never used. If C replaces B, B replaces A, and only A has
    // been used, the callback gives B for C, A for B, and nothing for A, which ends the chain.
    const auto chain = TokenStore::takeoverChain(replaces, [&](const std::string& id) -> std::optional<std::string> {
        const TokenInfo* t = findToken(tokens, id);
        if (!t || t->state != TokenState::pending || t->usedAt)
            return std::nullopt;
        return t->replaces;
    });
    // A Shortcut for another account, or replacing one, shares no phrases with this account's.
    std::vector<std::string> taken;
    if (!input.otherAccount && !(replaced && replaced->otherAccount.value_or(false))) {
        std::vector<TokenInfo> own;
        std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(own),
                     [](const TokenInfo& t) { return !t.otherAccount.value_or(false); });
        // The replaced token and its chain are passed along so that a replacement can be told
        // apart from a clash with its own predecessors.
        taken = Profile::takenPhrases(own, replaces, chain);
    }
    // An entry Shortcut serves several bots, so no single bot name goes into its profile.
    plan.profile = Profile::make(input.entry ? "" : plan.bots.front().name, siriLang, phoneLang, name, keep, taken);

    const std::string typed = input.url ? trimSpacesAndTabs(*input.url) : std::string();
    // An address of only blanks counts as not given and falls back to the gateway's own.
    plan.baseUrl = typed.empty() ? snapshot_.gatewayURL : typed;
    const auto parts = Url::split(plan.baseUrl);
    // A parsed address is not enough: it also needs a host and must be http or https, since the
    // plan's host and the download link are built from it.
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || parts->host.empty())
        throw AppError("gateway-url");
    plan.host = Flow::hostPort(plan.baseUrl).value_or(parts->host);
    co_return plan;
}

UiTask<ShortcutPreview> AppModel::preview(ShortcutInput input)
{
    // Read before input is moved into profile.
    const bool entry = input.entry;
    const ShortcutPlan plan = co_await profile(std::move(input));
    ShortcutPreview out;
    // The name is shown in its file-name form, and the spoken phrase below uses that same form.
    out.name = ShortcutMaker::safeFileName(plan.profile.name);
    out.prompt = plan.profile.prompt;
    out.siriLang = plan.profile.siriLang;
    for (const auto& problem : plan.profile.problems) {
        const std::string code(text(problem.code));
        // A problem that does not block is looked up under its code with "-advice" added. Without
        // a translation, the profile's own message is shown.
        const auto shown = tr_.problems(problem.blocking ? code : code + "-advice");
        out.problems.push_back(PhraseProblemView{code, shown ? *shown : problem.message, problem.blocking});
    }
    out.say = Langs::heySiri(plan.profile.siriLang, out.name);
    out.alternatives = plan.profile.alternatives;
    // An entry Shortcut first lets the user choose a bot, so its sample dialogue lists the choices
    // and notes the names too alike to be told apart by voice.
    if (entry) {
        std::vector<EntryChoice> choices;
        for (const auto& bot : plan.bots)
            choices.push_back(EntryChoice::from(bot));
        out.exchange = EntryPreview::lines(out.name, choices, plan.profile.siriLang);
        out.numberOnly = Chooser::ambiguousNames(choices, plan.profile.replyLang);
    } else {
        out.exchange = {{true, out.say}, {false, plan.profile.prompt}};
    }
    co_return out;
}

UiTask<bool> AppModel::giveSigningConsent()
{
    if (snapshot_.appleSigning)
        co_return true;
    SettingsPatch patch;
    patch.appleSigning = true;
    const bool written = co_await writeSettings(std::move(patch));
    if (written)
        co_await refresh();
    backend_->log({{"event", "setup"}, {"action", "signing-consent"}, {"on", true}});
    // The answer comes from the refreshed snapshot, not from the write: consent counts only once
    // the snapshot shows it.
    co_return snapshot_.appleSigning;
}

UiTask<ShortcutBuild> AppModel::makeSteps(ShortcutInput input, bool askedToSign)
{
    // Without a signing tool signing can only fail: the Shortcut is made unsigned instead.
    const bool sign = askedToSign && canSign_;
    // Kind, replaces and otherAccount are taken out first, because profile consumes the input.
    const ShortcutKind kind = kindOf(input);
    const auto replaces = given(input.replaces);
    const bool otherAccount = input.otherAccount;
    ShortcutPlan plan = co_await profile(std::move(input));
    // The consent is read from the store, not the snapshot; the sign hook reads it once more.
    if (sign) {
        co_await backend_->refreshConfig();
        const Settings settings = co_await backend_->settings();
        if (!settings.appleSigning.value_or(false))
            throw AppError("signing-consent");
    }

    MakeOrder order{.bots = plan.bots,
                    .profile = plan.profile,
                    .baseUrl = plan.baseUrl,
                    .kind = kind,
                    .replaces = replaces,
                    .otherAccount = otherAccount,
                    .sign = sign,
                    .signer = sign ? env_.sign : AppEnv::SignFunction()};
    MadeShortcut made;
    // Failures of the making itself are logged and passed on; makeShortcut shows them to the user.
    try {
        made = co_await backend_->makeShortcut(std::move(order));
    } catch (...) {
        backend_->log({{"event", "setup"}, {"action", "shortcut-build"}, {"outcome", "error"}});
        throw;
    }

    // Keyed by the new token's id, so builtFile can find the file and the address it was made for
    // without searching the disk.
    auto builds = builds_;
    builds[made.tokenId] = BuiltFile{made.file, made.name, plan.baseUrl, made.isSigned};
    setBuilds(std::move(builds));
    // Only a Shortcut for the default address learns which host it was made for.
    if (plan.baseUrl == snapshot_.gatewayURL) {
        auto prefs = prefs_;
        prefs.builtFor[made.tokenId] = plan.host;
        savePrefs(std::move(prefs));
    }
    backend_->log({{"event", "setup"}, {"action", "shortcut-build"}, {"outcome", "ok"}, {"signed", made.isSigned}});
    // The description uses the name the backend returned, which is also the one stored with the
    // file.
    co_return describe(plan.profile, made.tokenId, made.name, made.isSigned, plan.host,
                       kind == ShortcutKind::conversation);
}

ShortcutBuild AppModel::describe(const ShortcutProfile& profile, std::string tokenId, std::string name, bool isSigned,
                                 std::string host, bool conversation)
{
    ShortcutBuild b;
    // Steps and phrase are built while host and name still hold their text; both are moved into
    // the result further down.
    const auto steps = profile.steps(host, name);
    b.steps.assign(steps.begin(), steps.end());
    b.say = Langs::heySiri(profile.siriLang, name);
    b.prompt = profile.prompt;
    // Only a conversation has a word that ends it, taken in the reply language that belongs to the
    // Siri language.
    if (conversation)
        b.endWord = std::string(Conversation::endWord(info(Langs::langOfSiri(profile.siriLang)).reply));
    b.tokenId = std::move(tokenId);
    b.name = std::move(name);
    b.isSigned = isSigned;
    b.host = std::move(host);
    return b;
}

// Makes one Shortcut and reports failure as nullopt plus a toast, so callers need no handler.
UiTask<AppModel::OptionalBuild> AppModel::makeShortcut(ShortcutInput input, bool sign)
{
    OptionalBuild made;
    std::exception_ptr failure;
    try {
        made = co_await makeSteps(std::move(input), sign);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success replaces the shown build and ends an earlier batch; failure leaves both as they
    // were. The snapshot is refreshed either way.
    if (made) {
        setBuild(made);
        setBatch({});
    } else {
        toast(message(failure), Toast::Kind::error);
    }
    co_await refresh();
    co_return made;
}

UiTask<AppModel::OptionalBuild> AppModel::signAndMake(ShortcutInput input)
{
    const bool consent = co_await giveSigningConsent();
    if (!consent)
        co_return std::nullopt;
    co_return co_await makeShortcut(std::move(input), true);
}

UiTask<AppModel::BuildList> AppModel::makeReplacements(std::optional<std::vector<std::string>> ids, bool consent)
{
    // Only one batch runs at a time. The flag is tested and later set with no suspension between
    // the last test and the setting, so two calls cannot both pass.
    if (replacing_)
        co_return BuildList{};
    if (consent) {
        const bool consented = co_await giveSigningConsent();
        // A second batch may have started while the consent was stored.
        if (!consented || replacing_)
            co_return BuildList{};
    }
    setReplacing(true);
    // Remembered because each makeShortcut refreshes the snapshot. If the language changes midway,
    // the remaining suggestions no longer fit and the loop stops, keeping what was made.
    const std::string siriLang = snapshot_.siriLang;
    const std::vector<TokenView> suggested = Flow::languageSuggestion(snapshot_);
    BuildList made;
    for (const auto& token : suggested) {
        // No list means every suggested token; an empty list means none.
        if (ids && std::find(ids->begin(), ids->end(), token.id) == ids->end())
            continue;
        if (snapshot_.siriLang != siriLang)
            break;
        ShortcutInput input;
        input.bot = token.bots.empty() ? std::string() : token.bots.front();
        input.replaces = std::string(); // the old Shortcut stays as it is
        input.entry = token.mode == ShortcutMode::entry;
        if (input.entry)
            input.bots = token.bots;
        input.conversation = token.mode == ShortcutMode::conversation;
        const auto build = co_await makeShortcut(std::move(input), snapshot_.appleSigning);
        // A failed one is skipped and the loop goes on: if the second of three fails, the first
        // and third are returned.
        if (build)
            made.push_back(*build);
    }
    // Each makeShortcut made its own result the current build and cleared the batch, so both are
    // set again here, with the first one shown.
    if (!made.empty())
        setBuild(made.front());
    setBatch(made);
    setReplacing(false);
    co_return made;
}

UiTask<bool> AppModel::setTokenBots(std::string id, std::vector<std::string> keys)
{
    // Fetched before the first suspension, so the toast keeps the language in use when the call
    // began.
    const std::string saved = tr_["saved"];
    std::exception_ptr failure;
    try {
        if (keys.empty())
            throw AppError("entry-none");
        co_await backend_->refreshConfig();
        const std::vector<Bot> configured = co_await backend_->bots();
        // botsFor throws on an unknown key before the backend is called, so a partly valid list
        // changes nothing.
        co_await backend_->setTokenBots(std::move(id), botsFor(keys, configured));
        backend_->log({{"event", "setup"}, {"action", "token-bots"}});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        toast(message(failure), Toast::Kind::error);
    else
        toast(saved, Toast::Kind::success);
    co_await refresh();
    co_return !failure;
}

// Finds the file of a Shortcut by token id, or throws "gone". The returned baseUrl is the address
// that download links are built on.
UiTask<BuiltFile> AppModel::builtFile(std::string id)
{
    if (const auto built = builds_.find(id); built != builds_.end()) {
        // Copied before the wait, since builds_ can be replaced meanwhile and the iterator would
        // no longer be valid.
        const BuiltFile found = built->second;
        const bool exists = co_await fileExists(found.file);
        // A recorded file that has vanished fails at once; the disk search below is only for
        // tokens without a record.
        if (!exists)
            throw AppError("gone");
        co_return found;
    }
    const auto token = std::find_if(snapshot_.tokens.begin(), snapshot_.tokens.end(),
                                    [&](const TokenView& t) { return t.id == id; });
    // Without a record, only a pending token that was never used still qualifies for the disk
    // search.
    if (token == snapshot_.tokens.end() || token->state != TokenState::pending || token->usedAt)
        throw AppError("gone");
    const auto disk = co_await diskFile(id);
    if (!disk)
        throw AppError("gone");
    const auto builtFor = prefs_.builtFor.find(id);
    // builtFor stores just host and port, so mac:8080 needs the scheme put back before Url::split
    // can take it apart. With no note, the current gateway address is used.
    std::string baseUrl = builtFor != prefs_.builtFor.end() ? "http://" + builtFor->second : snapshot_.gatewayURL;
    co_return BuiltFile{disk->file, disk->name, std::move(baseUrl), disk->isSigned};
}

} // namespace velmora
