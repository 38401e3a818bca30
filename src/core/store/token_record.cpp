/*
 * Converts token records, their bot grants and the token file to and from JSON, and maps their
 * enums to the texts stored there. Reading goes from the file down to each record and each grant,
 * and a value that does not fit ends it with an exception. Records in the earlier token format
 * take a separate, lenient path, which gives none for an unusable record instead of throwing.
 * Labels are reduced here to a key, so that two labels differing only in case or spacing compare
 * equal.
 */
#include "core/store/token_record.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "core/hash_mix.hpp"
#include "core/store/json_field.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

// Indexed by enumerator value: each table must keep the order and length of its enum, or text()
// writes the wrong word and fromText() reads back the wrong value. The words are stored in the
// file, so changing one makes records that hold the old word fail to decode.
constexpr std::array<std::string_view, 3> stateTexts{"pending", "active", "retired"};
constexpr std::array<std::string_view, 3> kindTexts{"ask", "probe", "lab"};
constexpr std::array<std::string_view, 4> modeTexts{"single", "conversation", "entry", "legacy"};

// The index of the match is cast to the enum: "retired" is found at index 2 and becomes
// TokenState::retired. The match is exact, including case.
template <class E, std::size_t N>
std::optional<E> fromText(const std::array<std::string_view, N>& texts, std::string_view t)
{
    for (std::size_t i = 0; i < N; ++i)
        if (texts[i] == t)
            return static_cast<E>(i);
    return std::nullopt;
}

// Turns the none of fromText() into an exception, which passes out through from_json and stops the
// read.
template <class E, std::size_t N>
E decode(const std::array<std::string_view, N>& texts, const nlohmann::json& value)
{
    const auto e = fromText<E>(texts, JsonField::string(value));
    if (!e)
        throw std::invalid_argument("unknown value");
    return *e;
}

// A member that is not found gives none, but one that is found must hold a known text or decode()
// throws.
template <class E, std::size_t N>
std::optional<E> decodeOptional(const std::array<std::string_view, N>& texts, const nlohmann::json& object,
                                std::string_view key)
{
    const auto* value = JsonField::member(object, key);
    return value ? std::optional(decode<E>(texts, *value)) : std::nullopt;
}

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string_view text(TokenState state)
{
    return stateTexts[static_cast<std::size_t>(state)];
}

std::string_view text(TokenKind kind)
{
    return kindTexts[static_cast<std::size_t>(kind)];
}

std::string_view text(ShortcutMode mode)
{
    return modeTexts[static_cast<std::size_t>(mode)];
}

// Uppercase digits are refused: "00ff12ab34cd" passes, "00FF12AB34CD" does not.
bool isTokenId(std::string_view id)
{
    return id.size() == tokenIdLength && std::all_of(id.begin(), id.end(), isLowerHex);
}

std::optional<TokenState> tokenStateFrom(std::string_view t)
{
    return fromText<TokenState>(stateTexts, t);
}

std::optional<TokenKind> tokenKindFrom(std::string_view t)
{
    return fromText<TokenKind>(kindTexts, t);
}

std::optional<ShortcutMode> shortcutModeFrom(std::string_view t)
{
    return fromText<ShortcutMode>(modeTexts, t);
}

// Both fields that operator== compares go into the hash, so equal grants hash alike while the
// session still counts.
std::size_t BotGrantHash::operator()(const BotGrant& g) const
{
    std::size_t a = std::hash<std::string>()(g.key);
    hashMix(a, g.sessionId);
    return a;
}

std::vector<std::string> TokenRecord::botKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(bots.size());
    for (const auto& g : bots)
        keys.push_back(g.key);
    return keys;
}

void to_json(nlohmann::json& j, const BotGrant& g)
{
    j = nlohmann::json{{"key", g.key}, {"sessionId", g.sessionId}};
}

void from_json(const nlohmann::json& j, BotGrant& g)
{
    JsonField::object(j);
    g.key = JsonField::requiredString(j, "key");
    g.sessionId = JsonField::requiredString(j, "sessionId");
}

void to_json(nlohmann::json& j, const TokenInfo& r)
{
    using JsonField::putIfSet;
    j = nlohmann::json{{"id", r.id},
                       {"bots", r.bots},
                       {"label", r.label},
                       {"state", text(r.state)},
                       {"createdAt", r.createdAt}};
    putIfSet(j, "activatedAt", r.activatedAt);
    putIfSet(j, "retiredAt", r.retiredAt);
    putIfSet(j, "usedAt", r.usedAt);
    putIfSet(j, "replaces", r.replaces);
    putIfSet(j, "siriLang", r.siriLang);
    // An unset kind stays out of the file rather than being written as "ask"; effectiveKind()
    // supplies that default on use.
    if (r.kind)
        j["kind"] = text(*r.kind);
    if (r.mode)
        j["mode"] = text(*r.mode);
    putIfSet(j, "answeredHereAt", r.answeredHereAt);
    putIfSet(j, "answeredElsewhereAt", r.answeredElsewhereAt);
    putIfSet(j, "otherAccount", r.otherAccount);
}

void to_json(nlohmann::json& j, const TokenRecord& r)
{
    // info() selects the TokenInfo overload; passing r itself would call this function again
    // without end. That overload assigns j as a whole, so the hash has to be added after it.
    to_json(j, r.info());
    j["hash"] = r.hash;
}

void from_json(const nlohmann::json& j, TokenRecord& r)
{
    using namespace JsonField;
    object(j);
    // Starts from a blank record because the grants below are appended: a reused r would otherwise
    // keep its old ones.
    r = TokenRecord();
    r.id = requiredString(j, "id");
    r.hash = requiredString(j, "hash");
    const auto* bots = member(j, "bots");
    if (bots == nullptr || !bots->is_array())
        throw std::invalid_argument("expected bots");
    for (const auto& g : *bots)
        r.bots.push_back(g.get<BotGrant>());
    r.label = requiredString(j, "label");
    const auto* state = member(j, "state");
    if (state == nullptr)
        throw std::invalid_argument("missing state");
    r.state = decode<TokenState>(stateTexts, *state);
    r.createdAt = requiredNumber(j, "createdAt");
    r.activatedAt = optionalNumber(j, "activatedAt");
    r.retiredAt = optionalNumber(j, "retiredAt");
    r.usedAt = optionalNumber(j, "usedAt");
    r.replaces = optionalString(j, "replaces");
    r.siriLang = optionalString(j, "siriLang");
    r.kind = decodeOptional<TokenKind>(kindTexts, j, "kind");
    r.mode = decodeOptional<ShortcutMode>(modeTexts, j, "mode");
    r.answeredHereAt = optionalNumber(j, "answeredHereAt");
    r.answeredElsewhereAt = optionalNumber(j, "answeredElsewhereAt");
    r.otherAccount = optionalBoolean(j, "otherAccount");
}

void to_json(nlohmann::json& j, const TokenFile& f)
{
    j = nlohmann::json{{"tokens", f.tokens}};
}

void from_json(const nlohmann::json& j, TokenFile& f)
{
    using namespace JsonField;
    object(j);
    f = TokenFile();
    const auto* tokens = member(j, "tokens");
    // An object without "tokens" counts as an empty file, whereas a "tokens" of another type is an
    // error, so damaged content is not mistaken for an empty store.
    if (tokens == nullptr)
        return;
    if (!tokens->is_array())
        throw std::invalid_argument("expected an array");
    // One record that fails to decode throws here and fails the whole read; none is skipped.
    for (const auto& r : *tokens)
        f.tokens.push_back(r.get<TokenRecord>());
}

// Composing first makes an accented letter compare equal whether it was typed as one code point or
// two. For "  My \t Bot " the leading run is dropped because nothing has been collected yet, the
// middle run becomes one space, and the last run only sets inSpace, which gives "my bot".
std::string labelKey(std::string_view label)
{
    const std::string composed = Text::nfc(label);
    std::string collapsed;
    collapsed.reserve(composed.size());
    bool inSpace = false;
    for (std::size_t pos = 0; pos < composed.size();) {
        const char32_t c = Text::nextScalar(composed, pos);
        // The white space of labels: the ASCII controls, the Unicode spaces and U+FEFF, but not U+200B.
        if (Text::isJsRegexSpace(c)) {
            inSpace = true;
            continue;
        }
        if (inSpace && !collapsed.empty())
            collapsed += ' ';
        inSpace = false;
        Text::appendUtf8(collapsed, c);
    }
    // Leading runs were dropped above and a trailing run is never written: the result is trimmed.
    return Text::lower(collapsed);
}

// The required fields are checked first, and the first one missing or unfit gives none. The hash
// is copied as it is, so a token handed out earlier can still be matched by its digest.
std::optional<TokenRecord> migrateTypeScriptToken(const nlohmann::json& object, const SessionOf& sessionOf,
                                                  double now, bool bindSessionless)
{
    if (!object.is_object())
        return std::nullopt;
    const auto id = JsonField::lenientString(object, "id");
    if (!id || !isTokenId(*id))
        return std::nullopt;
    const auto hash = JsonField::lenientString(object, "hash");
    // A SHA-256 digest is 64 hex digits; only the length is tested here.
    if (!hash || Text::graphemeCount(*hash) != 64)
        return std::nullopt;
    const auto bot = JsonField::lenientString(object, "bot");
    if (!bot)
        return std::nullopt;
    const auto label = JsonField::lenientString(object, "label");
    if (!label)
        return std::nullopt;
    const auto stateText = JsonField::lenientString(object, "state");
    const auto state = stateText ? tokenStateFrom(*stateText) : std::nullopt;
    if (!state)
        return std::nullopt;
    const auto createdAt = JsonField::lenientNumber(object, "createdAt");
    if (!createdAt)
        return std::nullopt;

    TokenRecord r;
    r.id = *id;
    r.hash = *hash;
    r.label = *label;
    r.state = *state;
    r.createdAt = *createdAt;
    r.retiredAt = JsonField::lenientNumber(object, "retiredAt");

    // With no callback, no bot has a current session, so a record not yet retired ends up retired
    // below.
    const auto current = sessionOf ? sessionOf(*bot) : std::nullopt;
    std::string session;
    bool retire = false;
    // A stored session is kept even if the bot has since moved to another; what retires the record
    // is a bot with no current session. Without a stored session the current one is bound if
    // bindSessionless allows it, else the record is retired with an empty session.
    if (const auto stored = JsonField::lenientString(object, "sessionId")) {
        session = *stored;
        retire = !current;
    } else if (bindSessionless && current) {
        session = *current;
    } else {
        retire = true;
    }
    // A record that was already retired keeps the retiredAt it came with; only one retired by this
    // conversion gets now.
    if (retire && r.state != TokenState::retired) {
        r.state = TokenState::retired;
        r.retiredAt = now;
    }

    // An absent kind stays unset, which effectiveKind() reads as ask. A text other than these two
    // rejects the record.
    if (const auto k = JsonField::lenientString(object, "kind")) {
        if (*k == "probe")
            r.kind = TokenKind::probe;
        else if (*k == "lab")
            r.kind = TokenKind::lab;
        else
            return std::nullopt;
    }
    r.activatedAt = JsonField::lenientNumber(object, "activatedAt");
    r.replaces = JsonField::lenientString(object, "replaces");
    r.siriLang = JsonField::lenientString(object, "siriLang");
    r.bots = {BotGrant{*bot, std::move(session)}};
    r.mode = ShortcutMode::legacy;
    return r;
}

} // namespace velmora
