#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/gateway_status.hpp"
#include "ui/badge_style.hpp"
#include "ui/flow.hpp"
#include "ui/snapshot.hpp"
#include "ui/tr.hpp"

namespace velmora {

enum class TileMark { ok, problem, neutral };

// One status tile of the home page.
struct TileState {
    std::string value;
    TileMark mark = TileMark::neutral;
    std::optional<std::string> fix;  // the text of a button that repairs the state
    std::optional<Page> page;        // where that button leads
    bool operator==(const TileState&) const = default;
};

// The home page's tiles and the badge of an activity outcome.
namespace HomeStatus {

// Between the parts of a tile's value.
inline constexpr std::string_view partSeparator = " \u00B7 ";

TileState key(const Snapshot& s, const Tr& tr);
TileState shortcuts(const Snapshot& s, const Tr& tr);
// The last answer: its outcome's label and its time relative to `nowMs`, in the interface
// language; "lastNone" unless the status knows both the time and the outcome.
TileState last(const std::optional<GatewayStatus>& status, const Tr& tr, double nowMs);
BadgeStyle outcomeStyle(std::string_view outcome);

} // namespace HomeStatus

// Which issued Shortcuts the Shortcut pages list, and in which order.
namespace ShortcutList {

// Not retired: the active ones newest first, then the pending ones newest first.
std::vector<TokenView> live(const std::vector<TokenView>& tokens);
// `live` without the pending ones never used and without a file.
std::vector<TokenView> visible(const std::vector<TokenView>& tokens);

} // namespace ShortcutList

enum class ShortcutStatus { working, notUsedYet, needsUpdate, retired, needsKey };

namespace ShortcutStatuses {

// `needsUpdate`: built for another gateway address; `keyUsable`: the account step is done.
ShortcutStatus of(const TokenView& token, bool needsUpdate, bool keyUsable);
std::string label(ShortcutStatus status, const Tr& tr);

} // namespace ShortcutStatuses

} // namespace velmora
