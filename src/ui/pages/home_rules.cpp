/*
 * Holds the home page's decisions as functions of their arguments alone. gateway() reduces status,
 * setup and a failed start to a few flags, and statusLine() picks the line from them. The
 * remaining functions decide on the notices, the Shortcuts tile's target, the parts of an activity
 * row and how a tile's value and mark are drawn.
 */
#include "ui/pages/home_rules.hpp"

namespace velmora::HomeRules {

// At most one of setUp, unfinished and failed comes out true, and none for a gateway that is
// stopped without a failed start. A missing status counts as not running, and a failed start is
// ignored once the gateway runs.
Gateway gateway(const std::optional<GatewayStatus>& status, const Snapshot& s, bool startFailed)
{
    Gateway g;
    g.running = status && status->running;
    g.setUp = g.running && Flow::isSetUp(s);
    g.failed = !g.running && startFailed;
    g.unfinished = g.running && !g.setUp;
    return g;
}

StatusLine statusLine(const Gateway& g)
{
    if (g.setUp)
        return {"gatewayRunning", true, false, false, "", false};
    if (g.unfinished)
        return {"gatewayUnfinished", false, false, true, "", false};
    if (g.failed)
        return {"gatewayFailedShort", false, true, false, "gatewayFailed", true};
    // Also the line for a default Gateway, which the presenter holds until its first update.
    // Starting again is offered here and after a failure, the two states in which nothing runs.
    return {"gatewayStopped", false, false, false, "", true};
}

Notices notices(bool asksUsage, const std::optional<GatewayStatus>& status, bool keepAwakePref, bool macHintsDone)
{
    const bool running = status && status->running;
    Notices n;
    n.usage = asksUsage;
    // running is tested first because it also proves that status holds a value.
    n.awake = running && !status->awake;
    // With the preference already on, the warning can still show, but without its button.
    n.awakeTurnOn = n.awake && !keepAwakePref;
    n.texts = running && !status->textHistory;
    n.macHints = !macHintsDone;
    return n;
}

Page shortcutsTarget(const TileState& tile, const Snapshot& s)
{
    // A page named by the tile wins over its fix; the fix alone leads to the Shortcut step or
    // wherever Flow::landing sends an unfinished setup.
    if (tile.page)
        return *tile.page;
    if (tile.fix)
        return Flow::landing(Page::shortcut, s);
    return Page::shortcuts;
}

RowHeader rowHeader(const ActivityRecord& r, const Tr& T)
{
    // Tests whether a question is present, not whether it has text: an empty one still gives an
    // unmuted header.
    if (!r.question)
        return {r.label, "", true};
    return {*r.question, r.tooLong ? " \u2026 (" + T.tooLongMark() + ")" : std::string(), false};
}

RowBadge rowBadge(const ActivityRecord& r, const ActivityLine& line, const Tr& T)
{
    // The default badge is hidden, so its text and style do not matter.
    if (!line.showsOutcome)
        return {};
    return {true, T.outcomeLabel(r.outcome), HomeStatus::outcomeStyle(r.outcome)};
}

RowBody rowBody(const ActivityLine& line)
{
    // The note comes first: a line with both a note and a spoken answer shows the note.
    if (line.note)
        return RowBody::note;
    return line.spoken ? RowBody::answer : RowBody::none;
}

std::string markSymbol(TileMark mark)
{
    switch (mark) {
    case TileMark::ok:
        return "checkmark.circle.fill";
    case TileMark::problem:
        return "exclamationmark.circle.fill";
    case TileMark::neutral:
        break;
    }
    return "minus.circle.fill";
}

std::string stackedValue(std::string_view value)
{
    const std::string_view separator = HomeStatus::partSeparator;
    // A value without the separator gives an empty result, which tells the page there is nothing
    // to stack.
    if (value.find(separator) == std::string_view::npos)
        return {};
    std::string out;
    // For "a", the separator and "b", the first pass adds "a" and a line break and moves past the
    // separator. The second finds no more, so substr runs to the end, adds "b" and the loop
    // returns without a trailing break.
    for (std::size_t from = 0;;) {
        const std::size_t at = value.find(separator, from);
        out += value.substr(from, at - from);
        if (at == std::string_view::npos)
            return out;
        out += '\n';
        from = at + separator.size();
    }
}

} // namespace velmora::HomeRules
