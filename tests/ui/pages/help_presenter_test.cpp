/*
 * Checks the help page's texts, first through static functions on hand-made tables, then through a
 * presenter over a launched model. The presenter is read again after a change of language and must
 * give the new texts without being rebuilt.
 */
#include <gtest/gtest.h>

#include "ui/l10n.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/help_presenter.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {
namespace {

TEST(HelpTexts, FiveNumberedStepsWithAnEmptyLineBetween)
{
    Tr tr;
    tr.lang = Lang::de;
    tr.table = {{"help1", "Öffnen"}, {"help2", "Ziehen"}, {"help3", "Bestätigen"}, {"help5", "Fertig"}};
    // Step 4 is found only in the fallback, yet it keeps its place and number between 3 and 5.
    tr.fallback = {{"help4", "Open anyway"}};
    EXPECT_EQ(HelpPresenter::installSteps(tr), "1. Öffnen\n\n2. Ziehen\n\n3. Bestätigen\n\n4. Open anyway\n\n5. Fertig");
}

TEST(HelpTexts, ToolNoteNamesThePathAsItIs)
{
    Tr tr;
    tr.table = {{"helpAgent", "Tool: {path}"}};
    // A path holding braces is never filled in again.
    EXPECT_EQ(HelpPresenter::toolNote(tr, "/opt/{path}/libexec/velmora/velmora"),
              "Tool: /opt/{path}/libexec/velmora/velmora");
}

struct HelpModel : test::ModelFixture {
    void SetUp() override
    {
        make();
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }
};

TEST_F(HelpModel, TextsFollowTheInterfaceLanguage)
{
    HelpPresenter page;
    const Tr en = model->tr();
    EXPECT_EQ(page.toolNote().toStdString(), Tr::fmt(en["helpAgent"], {{"path", "/usr/libexec/velmora/velmora"}}));
    EXPECT_EQ(page.installSteps().toStdString(), HelpPresenter::installSteps(en));
    EXPECT_TRUE(page.installSteps().startsWith("1. "));

    model->setTr(model->loadTr(Lang::ja));
    const Tr ja = model->tr();
    // Guards the checks below: if both languages had the same text here, they could pass without
    // any change.
    ASSERT_NE(ja["help1"], en["help1"]);
    EXPECT_EQ(page.installSteps().toStdString(), HelpPresenter::installSteps(ja));
    EXPECT_EQ(page.toolNote().toStdString(), Tr::fmt(ja["helpAgent"], {{"path", "/usr/libexec/velmora/velmora"}}));
}

} // namespace
} // namespace velmora
