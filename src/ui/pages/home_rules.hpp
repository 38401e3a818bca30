#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gateway/activity_record.hpp"
#include "gateway/gateway_status.hpp"
#include "ui/activity_line.hpp"
#include "ui/badge_style.hpp"
#include "ui/flow.hpp"
#include "ui/home_status.hpp"
#include "ui/snapshot.hpp"
#include "ui/tr.hpp"

// What the home page shows, worked out from the model's state alone.
namespace velmora::HomeRules {

// The gateway as the page sees it. Setup counts only while the gateway runs, and a failed start
// only while it does not.
struct Gateway {
    bool running = false;
    bool setUp = false;
    bool failed = false;
    bool unfinished = false;
    bool operator==(const Gateway&) const = default;
};

Gateway gateway(const std::optional<GatewayStatus>& status, const Snapshot& s, bool startFailed);

// The line under the title: its text key, the dot, whether a tap leads to the first open setup
// step (the link pointer), the tooltip's key ("" for none) and whether "startAgain" shows.
struct StatusLine {
    std::string textKey;
    bool live = false;
    bool failed = false;
    bool link = false;
    std::string tooltipKey;
    bool startAgain = false;
    bool operator==(const StatusLine&) const = default;
};

StatusLine statusLine(const Gateway& g);

// The notices under the tiles, in their order; `awakeTurnOn`: the keep-awake warning offers its
// button (only while the preference is off).
struct Notices {
    bool usage = false;
    bool awake = false;
    bool awakeTurnOn = false;
    bool texts = false;
    bool macHints = false;
    bool operator==(const Notices&) const = default;
};

Notices notices(bool asksUsage, const std::optional<GatewayStatus>& status, bool keepAwakePref, bool macHintsDone);

// Where a tap on the Shortcuts tile leads, from the tile's state: its page; the Shortcut step (or
// the first step not done) while none was made; else the Shortcuts page.
Page shortcutsTarget(const TileState& tile, const Snapshot& s);

// The header of an activity row: the question (with the cut mark when it was cut), else the
// Shortcut's name in the muted colour.
struct RowHeader {
    std::string text;
    std::string suffix;  // " … (" + "tooLongMark" + ")" or ""
    bool muted = false;
    bool operator==(const RowHeader&) const = default;
};

RowHeader rowHeader(const ActivityRecord& r, const Tr& T);

// The outcome badge of a row; none for an answered request.
struct RowBadge {
    bool shown = false;
    std::string text;
    BadgeStyle style = BadgeStyle::neutral;
    bool operator==(const RowBadge&) const = default;
};

RowBadge rowBadge(const ActivityRecord& r, const ActivityLine& line, const Tr& T);

// What stands between a row's header and its meta line: the note of a request stopped before its
// answer, else the spoken answer (with the partial remark), else nothing.
enum class RowBody { none, note, answer };

RowBody rowBody(const ActivityLine& line);

// A status tile's mark.
std::string markSymbol(TileMark mark);

// A tile value of parts joined by " \u00B7 " (the last answer's outcome and time) as it reads when
// it cannot stand on one line: each part on a line of its own, so that a wrap never falls inside
// one of them. "" for a value of one part.
std::string stackedValue(std::string_view value);

} // namespace velmora::HomeRules
