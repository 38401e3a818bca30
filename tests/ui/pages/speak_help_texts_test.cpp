/*
 * Checks where the speaking help takes its words from. The path is built from a single Tr with
 * "Siri" left untranslated, while the object itself reads from two TrViews, one for the interface
 * and one for the phone. Some keys stand in both tables with different words, so a text taken from
 * the wrong side fails the comparison.
 */
#include <gtest/gtest.h>

#include "ui/pages/speak_help_texts.hpp"
#include "ui/pages/tr_view.hpp"
#include "ui/tr.hpp"

namespace velmora {
namespace {

TEST(SpeakHelpTexts, ThePathIsInThePhonesLanguageAroundAFixedSiri)
{
    Tr phone;
    phone.lang = Lang::de;
    phone.table = {{"phSettingsUI", "Einstellungen"}, {"phResponsesUI", "Antworten"}};
    EXPECT_EQ(SpeakHelpTexts::path(phone), QString::fromUtf8("Einstellungen \u203A Siri \u203A Antworten"));
    // A missing text shows its key, the rest stays.
    EXPECT_EQ(SpeakHelpTexts::path(Tr{}), QString::fromUtf8("phSettingsUI \u203A Siri \u203A phResponsesUI"));
}

TEST(SpeakHelpTexts, EachTextComesFromItsOwnLanguage)
{
    Tr ui;
    ui.table = {{"speakWhy", "ui title"}, {"speakWhyNote", "ui note"}, {"phAutoUI", "ui auto"}};
    Tr phone;
    phone.table = {{"speakWhy", "phone title"}, {"phAutoUI", "phone auto"}, {"phSpokenUI", "phone spoken"}};
    TrView uiView(ui, nullptr);
    TrView phoneView(phone, nullptr);
    SpeakHelpTexts texts;
    // Before either view is set the getters give empty text, not a key name.
    EXPECT_EQ(texts.title(), "");
    EXPECT_EQ(texts.path(), "");
    texts.setTr(&uiView);
    texts.setPhoneTr(&phoneView);
    EXPECT_EQ(texts.title(), "ui title");
    EXPECT_EQ(texts.note(), "ui note");
    EXPECT_EQ(texts.automatic(), "phone auto");
    EXPECT_EQ(texts.spoken(), "phone spoken");
}

} // namespace
} // namespace velmora
