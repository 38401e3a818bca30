#include <gtest/gtest.h>

#include "ui/shortcuts_url.hpp"

namespace velmora {
namespace {

TEST(ShortcutsURL, PercentEncodesAllButTheUnreservedSet)
{
    // The é is two bytes in UTF-8, hence %C3%A9.
    EXPECT_EQ(ShortcutsURL::run("Ask Caf\u00e9 & Co"), "shortcuts://run-shortcut?name=Ask%20Caf%C3%A9%20%26%20Co");
    EXPECT_EQ(ShortcutsURL::open("a-Z_0.9~"), "shortcuts://open-shortcut?name=a-Z_0.9~");
    EXPECT_EQ(ShortcutsURL::open("/?#%+"), "shortcuts://open-shortcut?name=%2F%3F%23%25%2B");
    EXPECT_EQ(ShortcutsURL::open(""), "shortcuts://open-shortcut?name=");
    // The byte FF cannot occur in UTF-8, so no link is made.
    EXPECT_EQ(ShortcutsURL::open("bad \xff"), std::nullopt);
}

} // namespace
} // namespace velmora
