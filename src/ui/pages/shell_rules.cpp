/*
 * Answers the main window's questions about pages: which title, file and host a page has, which
 * way a change runs and what the sidebar and toolbar show. The functions hold no state; each
 * result follows from the arguments and fixed tables such as allPages and setupSteps. sidebar()
 * builds its rows from one snapshot, taking step titles from stepTitleKey() and step states from
 * Flow::progress(). marker() and Row::key() then work on values of the kind those rows hold.
 */
#include "ui/pages/shell_rules.hpp"

#include <algorithm>
#include <iterator>

#include "ui/snapshot.hpp"

namespace velmora::ShellRules {

namespace {

// The position in allPages serves as the page's rank, so reordering that list changes what
// direction() returns. A page missing from it ranks after the listed ones, since find() then
// yields end().
int orderOf(Page page)
{
    return int(std::distance(allPages.begin(), std::find(allPages.begin(), allPages.end(), page)));
}

} // namespace

// The setup steps hand over to stepTitleKey(), so their page title and their sidebar row use the
// same key.
std::string_view titleKey(Page page)
{
    switch (page) {
    case Page::home:
        return "navHome";
    case Page::account:
    case Page::bot:
    case Page::shortcut:
    case Page::install:
        return stepTitleKey(page);
    case Page::shortcuts:
        return "shortcutsTitle";
    case Page::settings:
        return "settingsTitle";
    case Page::help:
        return "helpTitle";
    }
    // Reached only by a value outside the enumerators, as the switch names the pages without a
    // default.
    return "navHome";
}

std::string_view stepTitleKey(Page page)
{
    switch (page) {
    case Page::account:
        return "stepAccount";
    case Page::bot:
        return "stepBot";
    case Page::shortcut:
        return "stepShortcut";
    case Page::install:
        return "install";
    // The default takes in the pages that are not steps, so a new step added without a case here
    // would get no title and no compiler warning.
    default:
        return "";
    }
}

std::string_view pageFile(Page page)
{
    switch (page) {
    case Page::home:
        return "pages/HomePage.qml";
    case Page::account:
        return "pages/AccountStep.qml";
    case Page::bot:
        return "pages/BotStep.qml";
    case Page::shortcut:
        return "pages/ShortcutStep.qml";
    case Page::install:
        return "pages/InstallStep.qml";
    case Page::shortcuts:
        return "pages/ShortcutsPage.qml";
    case Page::settings:
        return "pages/SettingsPage.qml";
    case Page::help:
        return "pages/HelpPage.qml";
    }
    return "";
}

int direction(Page landing, Page current)
{
    // Equal ranks count as forwards: landing on the page already shown gives 1, and so does going
    // from the first page to the second, while the way back gives -1.
    return orderOf(landing) < orderOf(current) ? -1 : 1;
}

std::string_view hostKey(Page page)
{
    return isStep(page) ? std::string_view("steps") : rawValue(page);
}

std::optional<Page> advance(Page step, int builtVisit, Page page, int visit, const Snapshot& s)
{
    // Both tests are needed: the user may have left the step and come back, so that the page
    // matches again while the visit count has moved on, say from 3 to 5. The late callback must
    // not move the window then.
    if (page != step || visit != builtVisit)
        return std::nullopt;
    return Flow::next(step, s);
}

std::vector<Page> locked(const std::map<Page, StepState>& progress)
{
    // Walking setupSteps rather than the map gives setup order whatever the map's own order is. A
    // step without an entry in the map is not reported as locked.
    std::vector<Page> out;
    for (const Page step : setupSteps)
        if (const auto it = progress.find(step); it != progress.end() && !it->second.open)
            out.push_back(step);
    return out;
}

Marker marker(bool hasNumber, bool hasSymbol, std::optional<StepState> state, bool current)
{
    // A number wins over a symbol, and done wins over current, so a finished step keeps its check
    // mark while it is shown. A numbered row without a state counts as not done.
    if (hasNumber) {
        if (state && state->done)
            return Marker::check;
        return current ? Marker::currentNumber : Marker::number;
    }
    return hasSymbol ? Marker::symbol : Marker::none;
}

std::string Row::key() const
{
    // The heading and the divider have fixed keys, which stay unique only while sidebar() adds one
    // of each; a second heading would need a key of its own.
    switch (kind) {
    case Kind::heading:
        return "heading";
    case Kind::divider:
        return "divider";
    case Kind::page:
        break;
    }
    return page ? std::string(rawValue(*page)) : std::string();
}

std::vector<Row> sidebar(const Snapshot& s)
{
    const auto progress = Flow::progress(s);
    std::vector<Row> rows;
    rows.push_back({.page = Page::home, .titleKey = "navHome", .symbol = "house"});
    rows.push_back({.kind = Row::Kind::heading, .titleKey = "navSetupGroup"});
    int number = 0;
    for (const Page step : setupSteps) {
        // The counter goes up before it is stored, so the first step gets 1 and the fourth gets 4.
        Row row{.page = step, .titleKey = std::string(stepTitleKey(step)), .number = ++number};
        // A step that progress does not mention keeps an empty state, which Row::enabled() treats
        // as open.
        if (const auto it = progress.find(step); it != progress.end())
            row.state = it->second;
        rows.push_back(std::move(row));
    }
    rows.push_back({.kind = Row::Kind::divider});
    rows.push_back({.page = Page::shortcuts,
                    .titleKey = "tabShortcuts",
                    .symbol = "waveform",
                    .count = int(s.liveTokens().size())});
    rows.push_back({.page = Page::settings, .titleKey = "navSettings", .symbol = "gearshape"});
    rows.push_back({.page = Page::help, .titleKey = "navHelp", .symbol = "questionmark.circle"});
    return rows;
}

bool showsBuild(Page page)
{
    return page == Page::home || page == Page::shortcuts;
}

std::string_view appearanceSymbol(Appearance appearance)
{
    switch (appearance) {
    case Appearance::dark:
        return "moon";
    case Appearance::light:
        return "sun.max";
    case Appearance::system:
        // The system choice shares the final return with any value outside the enumerators.
        break;
    }
    return "circle.lefthalf.filled";
}

std::vector<std::pair<Appearance, std::string_view>> appearanceItems()
{
    return {{Appearance::system, "themeSystem"}, {Appearance::light, "themeLight"}, {Appearance::dark, "themeDark"}};
}

} // namespace velmora::ShellRules
