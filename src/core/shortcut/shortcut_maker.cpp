/*
 * Turns a request into a Shortcut file on disk that carries a newly issued token. Refusals that
 * need no token come first; then the token is issued, the document is written to that token's
 * artifact folder, and an optional signer produces the file to deliver. If a step after issuing
 * fails, the folder is removed and the token revoked before the original error is thrown again.
 * Separate helpers make a name fit for a file and find this machine's host name.
 */
#include "core/shortcut/shortcut_maker.hpp"

#include <exception>
#include <optional>
#include <string>
#include <set>
#include <system_error>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/shortcut/plist.hpp"
#include "core/shortcut/process.hpp"
#include "core/shortcut/signer.hpp"
#include "core/store/file_util.hpp"
#include "core/text/text.hpp"

namespace velmora::ShortcutMaker {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxNameScalars = 60;
constexpr std::size_t maxEntryBots = 9;
constexpr std::string_view revokedMessage =
    "the Shortcut's token was revoked while it was being built; nothing was kept";

bool isPathUnsafe(char32_t c)
{
    return c == U'/' || c == U'\\' || c == U':' || c <= 0x1F || c == 0x7F;
}

struct KindPlan {
    TokenKind tokenKind;
    std::optional<ShortcutMode> mode;
    bool voice; // answers spoken questions: the phrase problems apply
};

// A value outside the enum gets the ask plan here; documentOf is where it is refused.
KindPlan planOf(ShortcutKind kind)
{
    switch (kind) {
    case ShortcutKind::ask:
        return {TokenKind::ask, ShortcutMode::single, true};
    case ShortcutKind::conversation:
        return {TokenKind::ask, ShortcutMode::conversation, true};
    case ShortcutKind::entry:
        return {TokenKind::ask, ShortcutMode::entry, true};
    case ShortcutKind::probe:
        return {TokenKind::probe, std::nullopt, false};
    case ShortcutKind::lab:
        return {TokenKind::lab, std::nullopt, false};
    }
    return {TokenKind::ask, ShortcutMode::single, true};
}

const std::string& nameOf(ShortcutKind kind, const ShortcutProfile& profile)
{
    if (kind == ShortcutKind::probe)
        return profile.probeName;
    if (kind == ShortcutKind::lab)
        return profile.labName;
    return profile.name;
}

// The refusals that need no token; the first that applies is thrown.
void check(const Request& r)
{
    // Called only for its refusal; the result is dropped and the builder derives it again later.
    try {
        ShortcutBuilder::origin(r.baseUrl);
    } catch (const ShortcutBuilder::BuildError&) {
        throw MakeError("gateway URL must be http(s)://host:port, got \"" + r.baseUrl + "\"");
    }
    // Holds for every kind, and documentOf relies on it when it takes the first bot.
    if (r.bots.empty())
        throw MakeError("a Shortcut needs at least one bot");
    if (r.kind == ShortcutKind::entry) {
        if (r.bots.size() > maxEntryBots)
            throw MakeError("a Shortcut can answer for at most " + std::to_string(maxEntryBots) + " bots");
        std::set<std::string> keys;
        for (const Bot& b : r.bots)
            if (!keys.insert(b.key).second)
                throw MakeError("a bot is listed twice");
    } else if (r.bots.size() != 1) {
        throw MakeError("this Shortcut is for one bot; use the entry Shortcut for several");
    }
    // Blocking problems are reported together, joined by spaces; warnings alone let the request
    // through. Probe and lab go by other names, so problems of the spoken name do not stop them.
    if (planOf(r.kind).voice) {
        std::string messages;
        for (const PhraseProblem& p : r.profile.problems) {
            if (!p.blocking)
                continue;
            if (!messages.empty())
                messages += ' ';
            messages += p.message;
        }
        if (!messages.empty())
            throw MakeError(messages);
    }
}

PlistValue documentOf(const Request& r, const std::string& token)
{
    const ShortcutBuilder& b = r.builder;
    const ShortcutProfile& p = r.profile;
    const std::string& botKey = r.bots.front().key;
    switch (r.kind) {
    case ShortcutKind::ask:
        return b.askShortcut(r.baseUrl, botKey, token, p.prompt, p.speakLang);
    case ShortcutKind::conversation:
        return b.conversationShortcut(r.baseUrl, botKey, token, p.prompt, p.speakLang);
    case ShortcutKind::entry:
        return b.entryShortcut(r.baseUrl, token, p.speakLang);
    case ShortcutKind::probe:
        return b.probeShortcut(r.baseUrl, token, p.speakLang);
    case ShortcutKind::lab:
        return b.labShortcut(r.baseUrl, token, p.speakLang);
    }
    throw MakeError("unknown Shortcut kind");
}

// A tool that reports success but leaves no signed file, or something else, must not be delivered.
void checkSigned(const fs::path& file)
{
    // Stays empty when the file cannot be read, so a missing file, a shorter one and one with
    // other content end in the same error.
    std::optional<std::string> head;
    try {
        head = FileUtil::readHead(file, Signer::signedMark.size());
    } catch (const FileUtil::FileError&) {
    }
    if (!head || *head != Signer::signedMark)
        throw MakeError("signing produced no signed Shortcut file; nothing was kept");
}

// Removes the unsigned file however the signing block is left.
struct RemoveOnExit {
    fs::path file;
    ~RemoveOnExit()
    {
        // The error-code form keeps a failed removal from throwing out of the destructor, which
        // would end the program.
        std::error_code ignored;
        fs::remove(file, ignored);
    }
};

// The token was issued but nothing may stay of it: best effort, the cause is what the caller sees.
asio::awaitable<void> discard(const std::shared_ptr<TokenStore>& tokens, const std::string& id,
                              const std::optional<fs::path>& dir)
{
    // Each part swallows its own errors, so a folder that cannot be removed does not keep the
    // token from being revoked.
    if (dir) {
        std::error_code ignored;
        fs::remove_all(*dir, ignored);
    }
    try {
        co_await tokens->revoke(id);
    } catch (...) {
    }
}

// The parameters are references held across suspensions; make awaits this at once, so its frame
// keeps them alive.
asio::awaitable<MadeShortcut> build(const Request& r, const IssuedToken& issued, const fs::path& dir,
                                    const std::string& safeName)
{
    const PlistValue document = documentOf(r, issued.token);
    const fs::path unsignedFile = dir / (safeName + ".unsigned.shortcut");
    FileUtil::writePrivateFile(unsignedFile, Plist::xml(document));
    // Spares a signing run for a token already revoked, and is the only such check when there is
    // no signer.
    if (!r.tokens->isPendingUsable(issued.id))
        throw MakeError(std::string(revokedMessage));

    // Without a signer the unsigned file is itself the result and must stay, so no cleanup is set
    // up on this path.
    if (!r.sign) {
        co_await r.tokens->supersedeUnused(issued.id);
        co_return MadeShortcut{issued.id, unsignedFile, safeName, false};
    }

    const fs::path signedFile = dir / (safeName + ".shortcut");
    {
        // The inner block ends before the return, so the unsigned file is gone when the result is
        // handed over, and also when signing or a check throws.
        const RemoveOnExit cleanup{unsignedFile};
        co_await r.sign(unsignedFile, signedFile);
        ::chmod(signedFile.c_str(), 0600);
        // Signing can take minutes: the token may have been revoked (and its folder swept) meanwhile.
        if (!r.tokens->isPendingUsable(issued.id))
            throw MakeError(std::string(revokedMessage));
        // Comes after the revocation check, so a folder swept along with its token is reported as
        // a revocation and not as failed signing.
        checkSigned(signedFile);
        co_await r.tokens->supersedeUnused(issued.id);
    }
    co_return MadeShortcut{issued.id, signedFile, safeName, true};
}

} // namespace

// `request` is taken by value so that the coroutine frame owns it across every suspension.
asio::awaitable<MadeShortcut> make(Request request)
{
    // Runs before the token is issued, so a refusal here leaves nothing to undo.
    check(request);
    const KindPlan plan = planOf(request.kind);
    const std::string safeName = safeFileName(nameOf(request.kind, request.profile));

    IssueRequest issue;
    issue.label = safeName;
    issue.replaces = request.replaces;
    issue.siriLang = request.profile.siriLang;
    issue.kind = plan.tokenKind;
    issue.mode = plan.mode;
    issue.uniqueLabel = true;
    issue.otherAccount = request.otherAccount;
    IssuedToken issued;
    // With a lifecycle, the grants come from the bots it hands to the callback, not from the
    // request's list. The callback holds its own copies of the store pointer and `issue`.
    if (request.lifecycle) {
        issued = co_await request.lifecycle->issueFor<IssuedToken>(
            request.bots, [tokens = request.tokens, issue](std::vector<Bot> current) {
                IssueRequest forCurrent = issue;
                forCurrent.bots = BotLifecycle::grantsOf(current);
                return tokens->issue(std::move(forCurrent));
            });
    } else {
        issue.bots = BotLifecycle::grantsOf(request.bots);
        issued = co_await request.tokens->issue(std::move(issue));
    }

    std::optional<fs::path> dir;
    std::exception_ptr failure;
    try {
        dir = request.tokens->artifactDir(issued.id);
        co_return co_await build(request, issued, *dir, safeName);
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is stored and the
        // cleanup runs after the block.
        failure = std::current_exception();
    }
    // A store without an artifacts folder leaves no folder to remove, but the token goes all the same.
    co_await discard(request.tokens, issued.id, dir);
    std::rethrow_exception(failure);
}

std::string safeFileName(std::string_view name)
{
    // Replacing comes first, so a tab is already "_" when the leading run is measured. "..a/b "
    // becomes "..a_b ", then "_a_b " and, trimmed, "_a_b".
    std::string replaced;
    replaced.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const char32_t c = Text::nextScalar(name, pos);
        Text::appendUtf8(replaced, isPathUnsafe(c) ? U'_' : c);
    }

    // A leading run of dots and spaces (a hidden or blank-looking name) becomes one "_".
    std::size_t lead = 0;
    // nextScalar moves `pos` past the character it returns. `lead` follows only for dots and
    // spaces, so at the break it marks the end of the run.
    for (std::size_t pos = 0; pos < replaced.size();) {
        const char32_t c = Text::nextScalar(replaced, pos);
        if (c != U'.' && !Text::isJsRegexSpace(c))
            break;
        lead = pos;
    }
    if (lead > 0)
        replaced.replace(0, lead, "_");

    const std::string trimmed = Text::trimJs(replaced);
    // Steps by whole characters, so the cut never splits a UTF-8 sequence. Trimming came first, so
    // spaces at the end do not use up the 60.
    std::size_t end = 0;
    for (std::size_t n = 0; n < maxNameScalars && end < trimmed.size(); ++n)
        Text::nextScalar(trimmed, end);
    std::string out = trimmed.substr(0, end);
    // The default serves an empty name; one made only of dots or spaces has already become "_".
    return out.empty() ? std::string("Velmora") : out;
}

std::optional<std::string> configuredLocalHostName(const CommandOutput& run)
{
    // No result, invalid UTF-8 and blank output all give no name, which sends localHostName to its
    // fallback.
    const auto out = run(std::string(localHostNameTool), {"--get", "LocalHostName"});
    if (!out || !Text::isValidUtf8(*out))
        return std::nullopt;
    std::string name = Text::trim(*out);
    if (name.empty())
        return std::nullopt;
    return name;
}

std::string localHostName(const CommandOutput& run, const std::function<std::string()>& hostName)
{
    if (auto configured = configuredLocalHostName(run ? run : CommandOutput(Process::output)))
        return *configured;
    std::string name;
    if (hostName) {
        name = hostName();
    } else {
        // Zeroed and passed one byte short, so the name ends in a NUL even if it was cut off. A
        // failed call leaves the name empty.
        char buffer[HOST_NAME_MAX + 1] = {};
        if (::gethostname(buffer, sizeof buffer - 1) == 0)
            name = buffer;
    }
    // Applies to the fallback only: "studio.local" gives "studio", while a configured name is
    // returned above as it is.
    constexpr std::string_view suffix = ".local";
    if (name.ends_with(suffix))
        name.erase(name.size() - suffix.size());
    return name;
}

} // namespace velmora::ShortcutMaker
