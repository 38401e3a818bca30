#include <gtest/gtest.h>

#include "ui/model/model_types.hpp"
#include "ui/pages/build_value.hpp"
#include "ui/pages/guide_texts.hpp"
#include "ui/pages/phone_guide_texts.hpp"
#include "ui/pages/tr_view.hpp"
#include "ui/tr.hpp"

namespace velmora {
namespace {

// The captions come from the phone's table, the arrows and step labels from the interface's; the
// fourth caption turns on whether the Shortcut has an end word at all.
TEST(PhoneGuideTexts, EachTextComesFromItsOwnLanguage)
{
    Tr ui;
    ui.table = {{"guideStep", "Step {n} of {total}"}, {"guideNext", "ui next"}, {"phAddCap", "ui add"}};
    Tr phone;
    phone.table = {{"phAddCap", "add"}, {"phLockCap", "lock"}, {"phRunCap", "run"}, {"phEndCap", "end"},
                   {"phAskCap", "ask"}, {"guideNext", "phone next"}};
    TrView uiView(ui, nullptr);
    TrView phoneView(phone, nullptr);
    PhoneGuideTexts texts;
    EXPECT_TRUE(texts.captions().isEmpty());
    texts.setTr(&uiView);
    texts.setPhoneTr(&phoneView);
    EXPECT_EQ(texts.captions(), (QStringList{"add", "lock", "run", "ask"}));
    EXPECT_EQ(texts.nextHelp(), "ui next");
    EXPECT_EQ(texts.stepLabels().at(2), "Step 3 of 4");
    texts.setHasEndWord(true);
    EXPECT_EQ(texts.captions().back(), "end");
    texts.setPhoneTr(nullptr);
    EXPECT_TRUE(texts.captions().isEmpty());
    EXPECT_EQ(texts.stepLabels().size(), 4);
}

// A conversation's end word may be empty; the page still needs to know it has one.
TEST(PhoneGuideTexts, ABuildTellsWhetherItHasAnEndWord)
{
    ShortcutBuild build;
    EXPECT_FALSE(BuildValue::of(build).hasEndWord);
    build.endWord = "";
    EXPECT_TRUE(BuildValue::of(build).hasEndWord);
    EXPECT_EQ(BuildValue::of(build).endWord, "");
}

} // namespace
} // namespace velmora
