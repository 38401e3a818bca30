#include <gtest/gtest.h>

#include "ui/pages/legacy_value.hpp"

namespace velmora {
namespace {

Bot bot(std::string key, std::string name)
{
    Bot b;
    b.key = std::move(key);
    b.name = std::move(name);
    return b;
}

TEST(LegacyImport, OffersOpenSessionlessTokensOfBotsItBrings)
{
    TSImport::Preview preview;
    preview.bots = {bot("kitchen", "Kitchen"), bot("velmora", "velmora")};
    preview.tokens = {
        {"a", "Ask velmora", "velmora", "active", false},  // has its session: the importer's own rules
        {"b", "Ask Kitchen", "kitchen", "active", true},
        {"c", "Ask Garage", "garage", "pending", true},    // its bot is not brought: counted, not offered
        {"d", "Old", "kitchen", "retired", true},          // retired: neither
        {"e", "", "velmora", "", true},                     // no state and no label: open, offered
    };
    preview.hasKey = true;

    const std::vector<LegacyImport::Offer> expected{{"b", "Ask Kitchen", "Kitchen"}, {"e", "", "velmora"}};
    EXPECT_EQ(LegacyImport::offers(preview), expected);
    EXPECT_EQ(LegacyValue::of(preview), (LegacyValue{true, 2, 4, true}));
    EXPECT_EQ(LegacyValue::of(std::nullopt), LegacyValue{});

    TSImport::Preview allRetired;
    allRetired.tokens = {{"d", "Old", "kitchen", "retired", true}};
    EXPECT_TRUE(LegacyImport::offers(allRetired).empty());
    EXPECT_EQ(LegacyValue::of(allRetired).shortcuts, 0);
}

} // namespace
} // namespace velmora
