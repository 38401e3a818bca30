#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app_env.hpp"
#include "ui/flow.hpp"

namespace velmora {

struct Snapshot;

// The main window's rules: page titles, the direction of a page change, the sidebar's rows and
// locked steps, the step host's guard against late callbacks, the toolbar's items.
namespace ShellRules {

// The interface text key of a page's title.
std::string_view titleKey(Page page);
// The key of a setup step's title; "" for any other page.
std::string_view stepTitleKey(Page page);

// The QML file that shows a page, relative to the module's folder ("pages/HomePage.qml").
std::string_view pageFile(Page page);

// A change to `landing` from `current` runs backwards (-1) only towards an earlier page.
int direction(Page landing, Page current);

// The identity of the page host's content: the four setup steps share "steps", so their host
// stays while the user moves between them.
std::string_view hostKey(Page page);

// Where a finished step moves the window: nowhere when the window shows another page than the
// step, or when it was navigated since the step view was built (`builtVisit` is the visit count
// the step view knew); else the step after it.
std::optional<Page> advance(Page step, int builtVisit, Page page, int visit, const Snapshot& s);

// Setup steps that cannot be opened yet, in setup order.
std::vector<Page> locked(const std::map<Page, StepState>& progress);

// What a sidebar row shows in front of its title.
enum class Marker {
    none,           // neither number nor symbol
    symbol,         // the row's symbol in the accent colour
    number,         // the step's number on a grey circle
    currentNumber,  // the number in white on an accent circle: the step shown
    check,          // a white check mark on green: the step is done (even while shown)
};
Marker marker(bool hasNumber, bool hasSymbol, std::optional<StepState> state, bool current);

// One entry of the sidebar, top to bottom.
struct Row {
    enum class Kind { page, heading, divider };
    Kind kind = Kind::page;
    std::optional<Page> page;  // the page a row opens; none for the heading and the divider
    std::string titleKey;
    std::string symbol;                // "" for none
    std::optional<int> number;         // steps only, from 1
    std::optional<StepState> state;    // steps only
    std::optional<int> count;          // Shortcuts only: the live ones; hidden at 0
    bool operator==(const Row&) const = default;

    // Anything but a step that cannot be opened yet.
    bool enabled() const { return !state || state->open; }
    // A key unique among the rows.
    std::string key() const;
};
std::vector<Row> sidebar(const Snapshot& s);

// The toolbar offers the build button on these pages only.
bool showsBuild(Page page);
// The appearance menu's symbol for the current choice.
std::string_view appearanceSymbol(Appearance appearance);
// The appearance menu's items, in order: (the appearance, its text key).
std::vector<std::pair<Appearance, std::string_view>> appearanceItems();

} // namespace ShellRules

} // namespace velmora
