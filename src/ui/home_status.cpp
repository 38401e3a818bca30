/*
 * Turns the snapshot and the gateway's status into what the home page and the Shortcut lists show:
 * tile texts with their marks, the order and selection of tokens, and a status for each Shortcut.
 * The tiles test their conditions from most to least pressing and return at the first that holds,
 * so the order of the tests is part of the rule. The last-question tile takes its mark from the
 * outcome's badge style. The current time and the language come from the caller.
 */
#include "ui/home_status.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/reldatefmt.h>

#include "core/text/text.hpp"

namespace velmora {

namespace HomeStatus {

namespace {

bool isAsk(const TokenView& t)
{
    return t.kind == TokenKind::ask;
}

// The moment written relative to now, with named forms ("yesterday", "now") where the language
// has them, in the largest unit that fits.
std::string relativeTime(double atMs, double nowMs, const icu::Locale& locale)
{
    // Negative for a moment in the past, and the sign is kept through to the formatter; only the
    // size picks the unit.
    const double seconds = (atMs - nowMs) / 1000.0;
    const double size = std::fabs(seconds);
    struct Step {
        double limit;
        double unit;
        URelativeDateTimeUnit name;
    };
    // The limits must rise, because the first one above the size wins. For 90 minutes ago, -5400 s
    // passes 60 and 3600, stops at 86400 and gives trunc(-1.5) = -1 hour. Rounding toward zero
    // never overstates the distance.
    static constexpr Step steps[] = {
        {60, 1, UDAT_REL_UNIT_SECOND},           {3600, 60, UDAT_REL_UNIT_MINUTE},
        {86400, 3600, UDAT_REL_UNIT_HOUR},       {7 * 86400.0, 86400, UDAT_REL_UNIT_DAY},
        {30 * 86400.0, 7 * 86400.0, UDAT_REL_UNIT_WEEK}, {365 * 86400.0, 30 * 86400.0, UDAT_REL_UNIT_MONTH},
    };
    // Years are the starting value, kept when no step fits: 800 days ago gives -2.
    double offset = std::trunc(seconds / (365 * 86400.0));
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_YEAR;
    for (const auto& step : steps) {
        if (size < step.limit) {
            offset = std::trunc(seconds / step.unit);
            unit = step.name;
            break;
        }
    }
    // A moment 0.4 s ago truncates to negative zero, which compares equal to 0; the assignment
    // clears its sign.
    if (offset == 0)
        offset = 0;  // no "-0"

    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString out;
    formatter.format(offset, unit, out, status);
    // ICU calls do nothing once status holds a failure, so one check at the end covers both the
    // constructor and the format. On failure the time is empty and the tile still shows the
    // outcome's label.
    return U_SUCCESS(status) ? Text::toUtf8(out) : std::string();
}

} // namespace

TileState key(const Snapshot& s, const Tr& tr)
{
    if (!s.credential)
        return {tr.keyNone(), TileMark::problem, tr.openAccount(), std::nullopt};
    switch (s.credential->access) {
    case AcceptedState::ok:
        return {tr.accessOk(), TileMark::ok, std::nullopt, std::nullopt};
    case AcceptedState::rejected:
        return {tr.accessRejected(), TileMark::problem, tr.openAccount(), std::nullopt};
    case AcceptedState::unchecked:
        break;
    }
    // An unchecked key is neither good nor bad news, so the tile names where the key came from and
    // stays neutral.
    return {s.credential->source == CredentialSource::saved ? tr.keySaved() : tr.keyDetected(), TileMark::neutral,
            std::nullopt, std::nullopt};
}

TileState shortcuts(const Snapshot& s, const Tr& tr)
{
    const auto count = [&](auto&& test) {
        return std::count_if(s.tokens.begin(), s.tokens.end(), [&](const TokenView& t) { return isAsk(t) && test(t); });
    };
    const auto live = count([](const TokenView& t) { return t.state != TokenState::retired; });
    const auto active = count([](const TokenView& t) { return t.state == TokenState::active; });
    const auto pending = count([](const TokenView& t) { return t.state == TokenState::pending; });
    // This comes before the count of working ones, so with a rejected key active Shortcuts are not
    // shown as working. Without any live token it is skipped, and the tile offers to make one
    // instead.
    if (!Flow::progress(s).at(Page::account).done && live > 0)
        return {tr.shortcutsNeedKey(), TileMark::neutral, std::nullopt, std::nullopt};
    // Pending tokens are not mentioned while one is active: two active and one pending show n = 2
    // with an ok mark.
    if (active > 0)
        return {Tr::fmt(tr.shortcutsWorking(), {{"n", std::to_string(active)}}), TileMark::ok, std::nullopt,
                std::nullopt};
    if (pending > 0)
        return {tr.statePending(), TileMark::problem, tr.install(), Page::install};
    return {tr.lastNone(), TileMark::problem, tr.makeOne(), std::nullopt};
}

TileState last(const std::optional<GatewayStatus>& status, const Tr& tr, double nowMs)
{
    if (!status || !status->lastAt || !status->lastOutcome)
        return {tr.lastNone(), TileMark::neutral, std::nullopt, std::nullopt};
    const double lastAt = *status->lastAt;
    const std::string& lastOutcome = *status->lastOutcome;
    // Danger, warning and info keep this starting value; only success and neutral change it.
    TileMark mark = TileMark::problem;
    switch (outcomeStyle(lastOutcome)) {
    case BadgeStyle::success:
        mark = TileMark::ok;
        break;
    case BadgeStyle::neutral:
        mark = TileMark::neutral;
        break;
    default:
        break;
    }
    return {tr.outcomeLabel(lastOutcome) + std::string(partSeparator) + relativeTime(lastAt, nowMs, tr.locale()), mark,
            std::nullopt, std::nullopt};
}

BadgeStyle outcomeStyle(std::string_view outcome)
{
    const auto among = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), outcome) != names.end();
    };
    if (outcome == "answered")
        return BadgeStyle::success;
    if (among({"end-word", "silence", "chosen", "restart"}) || ActivityOutcome::stopped(outcome))
        return BadgeStyle::neutral;
    if (among({"refused", "auth-failed", "error", "forbidden", "bad-token", "revoked"}))
        return BadgeStyle::danger;
    // An outcome name not listed above ends here, so a new one shows as a warning until it is
    // given a group.
    return BadgeStyle::warning;
}

} // namespace HomeStatus

namespace ShortcutList {

std::vector<TokenView> live(const std::vector<TokenView>& tokens)
{
    std::vector<TokenView> out;
    // One backward pass for each state puts active tokens before pending ones, newest first within
    // each. A active, B pending, C active comes out as C, A, B. The kind is not tested, so the
    // list is not limited to ask tokens.
    for (TokenState wanted : {TokenState::active, TokenState::pending})
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
            if (it->state == wanted)
                out.push_back(*it);
    return out;
}

std::vector<TokenView> visible(const std::vector<TokenView>& tokens)
{
    std::vector<TokenView> out = live(tokens);
    // Hides pending tokens that were neither used nor have a file, the same ones that Flow's
    // countsAsMade leaves out.
    std::erase_if(out, [](const TokenView& t) { return t.state == TokenState::pending && !t.usedAt && !t.hasFile; });
    return out;
}

} // namespace ShortcutList

namespace ShortcutStatuses {

// The first matching state wins: an active token that needs an update reports that even when the
// key is unusable, and the key matters only for an active, up-to-date token.
ShortcutStatus of(const TokenView& token, bool needsUpdate, bool keyUsable)
{
    if (token.state == TokenState::retired)
        return ShortcutStatus::retired;
    if (needsUpdate)
        return ShortcutStatus::needsUpdate;
    if (token.state != TokenState::active)
        return ShortcutStatus::notUsedYet;
    return keyUsable ? ShortcutStatus::working : ShortcutStatus::needsKey;
}

std::string label(ShortcutStatus status, const Tr& tr)
{
    switch (status) {
    case ShortcutStatus::working:
        return tr.stateActive();
    case ShortcutStatus::notUsedYet:
        return tr.statePending();
    case ShortcutStatus::needsUpdate:
        return tr.stateOutdated();
    case ShortcutStatus::retired:
        return tr.stateRetired();
    case ShortcutStatus::needsKey:
        return tr.shortcutsNeedKey();
    }
    // Every enumerator returns above; this line serves only a value outside the enum.
    return tr.stateActive();
}

} // namespace ShortcutStatuses

} // namespace velmora
