#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/snapshot.hpp"

namespace velmora {

// The pages of the main window; account, bot, shortcut and install are the setup steps.
enum class Page { home, account, bot, shortcut, install, shortcuts, settings, help };

inline constexpr std::array<Page, 8> allPages{Page::home,      Page::account,  Page::bot,      Page::shortcut,
                                              Page::install,   Page::shortcuts, Page::settings, Page::help};
// The setup steps in their order.
inline constexpr std::array<Page, 4> setupSteps{Page::account, Page::bot, Page::shortcut, Page::install};

std::string_view rawValue(Page page);
std::optional<Page> pageFrom(std::string_view raw);
bool isStep(Page page);

struct StepState {
    bool done = false;  // the step's goal is reached
    bool open = false;  // the step may be shown
    bool operator==(const StepState&) const = default;
};

// The setup rules, worked out from a snapshot alone; nothing about setup is ever stored.
namespace Flow {

// The four setup steps. The key is usable unless the bot service rejected it; only ask tokens
// count, and only once there is a bot.
std::map<Page, StepState> progress(const Snapshot& s);
bool isSetUp(const Snapshot& s);
bool canOpen(Page page, const Snapshot& s);
// The page to show when `page` is asked for: itself when it is open, else the first step not done.
Page landing(Page page, const Snapshot& s);
Page startPage(const Snapshot& s);
Page next(Page after, const Snapshot& s);
// "host:port" of an address ("host" without a port); none without a usable host.
std::optional<std::string> hostPort(std::string_view address);
// The token's file was built for another gateway address than the current one.
bool needsUpdate(const TokenView& token, const Snapshot& s);
bool asksUsage(const Snapshot& s, bool running, bool forcedOff);
// Issued Shortcuts a new one may replace, newest first.
std::vector<TokenView> replaceable(const Snapshot& s, std::string_view bot);
std::vector<TokenView> replaceable(const Snapshot& s, const std::vector<std::string>& entryBots);
// `requested` when it names one of them; nothing is replaced unless asked for.
std::optional<std::string> defaultReplaces(const Snapshot& s, std::string_view bot,
                                           const std::optional<std::string>& requested);
std::optional<std::string> defaultReplaces(const Snapshot& s, const std::vector<std::string>& entryBots,
                                           const std::optional<std::string>& requested);
// The Shortcuts to make again after the Siri language changed, in snapshot order.
std::vector<TokenView> languageSuggestion(const Snapshot& s);

} // namespace Flow

} // namespace velmora
