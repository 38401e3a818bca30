/*
 * Checks the guide's texts at two levels: the static filling of a label template for a given
 * total, and the object that takes its captions from a translation view. That object gets a table
 * with gaps, so each lookup path shows: the language's own text, the fallback, then the bare key.
 */
#include <gtest/gtest.h>

#include "ui/l10n.hpp"
#include "ui/pages/guide_texts.hpp"
#include "ui/pages/tr_view.hpp"
#include "ui/tr.hpp"

namespace velmora {
namespace {

Tr english()
{
    return L10n::load(Lang::en, VELMORA_TEST_RESOURCES);
}

TEST(GuideTexts, StepLabelsFillTheStepAndTheTotal)
{
    struct Case {
        const char* text;
        QStringList labels;
    };
    const Case cases[] = {
        {"Step {n} of {total}", {"Step 1 of 3", "Step 2 of 3", "Step 3 of 3"}},
        {"{n}/{total}", {"1/3", "2/3", "3/3"}},
        {"Schritt {n}", {"Schritt 1", "Schritt 2", "Schritt 3"}},  // a translation without the total
        {"Step", {"Step", "Step", "Step"}},
        {"{total} {x} {n}", {"3 {x} 1", "3 {x} 2", "3 {x} 3"}},
    };
    for (const Case& c : cases) {
        Tr tr;
        // Only this key is set, so the labels come from the case's text alone.
        tr.table = {{"guideStep", c.text}};
        EXPECT_EQ(GuideTexts::stepLabels(tr, 3), c.labels) << c.text;
    }
    EXPECT_TRUE(GuideTexts::stepLabels(Tr{}, 0).isEmpty());
}

TEST(GuideTexts, TheInstallGuideReadsItsFiveCaptionsInOrder)
{
    Tr tr = english();
    tr.lang = Lang::de;
    tr.fallback = tr.table;
    // guideDrag and guidePrev are left out here, so they must come out in the fallback's English.
    tr.table = {{"guideZip", "Zip öffnen"}, {"guideNext", "Weiter"}};
    tr.fallback.erase("guideRuns");  // missing everywhere: the key shows
    TrView view(tr, nullptr);
    InstallGuideTexts texts;
    texts.setTr(&view);
    ASSERT_EQ(texts.captions().size(), 5);
    EXPECT_EQ(texts.captions()[0], "Zip öffnen");
    EXPECT_EQ(texts.captions()[1], QString::fromStdString(english()["guideDrag"]));
    EXPECT_EQ(texts.captions()[4], "guideRuns");
    EXPECT_EQ(texts.nextHelp(), "Weiter");
    EXPECT_EQ(texts.previousHelp(), QString::fromStdString(english()["guidePrev"]));
    EXPECT_EQ(texts.stepLabels(), GuideTexts::stepLabels(tr, 5));
    EXPECT_EQ(texts.stepLabels().front(), QString::fromStdString(Tr::fmt(english()["guideStep"], {{"n", "1"}, {"total", "5"}})));

    // Without a view the captions are empty again; they do not keep the last texts.
    texts.setTr(nullptr);
    EXPECT_TRUE(texts.captions().isEmpty());
}

} // namespace
} // namespace velmora
