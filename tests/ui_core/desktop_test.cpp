#include <gtest/gtest.h>

#include "ui/desktop.hpp"

namespace velmora {
namespace {

// Without a Shortcuts app, a Shortcut file (it holds its token) must not reach any other program.
TEST(LinuxDesktop, HasNoShortcutsAppAndRefusesItsCalls)
{
    LinuxDesktop desktop;
    EXPECT_FALSE(desktop.hasShortcutsApp());
    EXPECT_THROW(desktop.openInShortcutsApp("/nonexistent/Ask.shortcut"), DesktopError);
    EXPECT_THROW(desktop.openShortcutsApp(), DesktopError);
    EXPECT_THROW(desktop.openShortcutsLink("shortcuts://run-shortcut?name=Ask"), DesktopError);
}

} // namespace
} // namespace velmora
