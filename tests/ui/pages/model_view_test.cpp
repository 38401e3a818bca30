/*
 * Checks ModelView, the single object that shows the model to QML: its properties and lists follow
 * the model, and its setters write back to it. Tests change the scripted host, await
 * model->refresh() and then read the view or count its signals; writes go in through the view and
 * are read from the model. The view is one instance shared by the tests, so the fixture attaches a
 * newly made model in SetUp, and spies made inside a test count only what follows them. Lists are
 * read by role name, and property signals are found through the meta object.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/links.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {
namespace {

using test::bot;
using test::token;

ActivityRecord record(std::string id, std::string outcome)
{
    ActivityRecord r;
    r.id = std::move(id);
    r.at = 1000;
    r.tokenId = "aaaaaaaaaaa1";
    r.label = "Ask kitchen";
    r.mode = "single";
    r.outcome = std::move(outcome);
    return r;
}

// A launched model over a scripted host with a key, two bots, two tokens and activity, shown by
// the one ModelView; every list it shows is watched by a model tester.
struct ModelViewTest : test::ModelFixture {
    ModelView& view = *ModelView::instance();
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    void SetUp() override
    {
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->access = AcceptedState::ok;
        script->bots = {bot("kitchen", "11"), bot("garden", "22")};
        script->tokens = {token("aaaaaaaaaaa1", "kitchen", TokenState::active), token("aaaaaaaaaaa2", "garden")};
        script->tokens[1].usedAt = 5;
        script->activity = {record("00000000000000b2", "answered"), record("00000000000000b1", "refused")};
        make();
        // Attached and watched before launch(), so the testers also check the lists while they
        // fill with the model's first data.
        view.attach(*model);
        for (QAbstractItemModel* list : std::initializer_list<QAbstractItemModel*>{
                 view.bots(), view.tokens(), view.shortcuts(), view.activity(), view.toasts(), view.batch()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                list, QAbstractItemModelTester::FailureReportingMode::Fatal));
        test::await(model->launch());
    }
    void TearDown() override
    {
        // The testers outlive the base TearDown, so row changes made while the model goes are
        // still checked; only then are they dropped.
        test::ModelFixture::TearDown();
        testers.clear();
    }

    // A spy on each property's change signal, by property name.
    std::map<std::string, std::unique_ptr<QSignalSpy>> spyAll()
    {
        std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject& meta = ModelView::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty p = meta.property(i);
            // Properties without a notify signal have nothing to spy on; two that share one each
            // get a spy and are told together.
            if (p.hasNotifySignal())
                spies[p.name()] = std::make_unique<QSignalSpy>(&view, p.notifySignal());
        }
        return spies;
    }
    // Names come out sorted because std::map iterates in key order; expected lists have to be in
    // that order too.
    static std::vector<std::string> told(const std::map<std::string, std::unique_ptr<QSignalSpy>>& spies)
    {
        std::vector<std::string> names;
        for (const auto& [name, spy] : spies)
            if (!spy->isEmpty())
                names.push_back(name);
        return names;
    }
    static QStringList column(const KeyedListModel& list, const char* role)
    {
        // Looks the role number up by its name, so the tests need not know the order of a list's
        // roles; an unknown name gives -1.
        const int r = list.roleNames().key(role, -1);
        QStringList out;
        for (int i = 0; i < list.rowCount(); ++i)
            out << list.data(list.index(i), r).toString();
        return out;
    }
};

TEST_F(ModelViewTest, ShowsTheModelInQmlTypes)
{
    EXPECT_TRUE(view.attached());
    EXPECT_TRUE(view.loaded());
    EXPECT_EQ(view.page(), "home");
    EXPECT_EQ(view.snapshot().credential.access, "ok");
    EXPECT_EQ(view.snapshot().credential.source, "saved");
    EXPECT_EQ(view.snapshot().phoneLang, "en");
    EXPECT_EQ(view.snapshot().login, "none");
    EXPECT_TRUE(view.status().present && view.status().running);
    EXPECT_TRUE(view.progress().done("install") && view.progress().open("bot"));
    EXPECT_FALSE(view.progress().done("home"));
    EXPECT_TRUE(view.setUp());
    EXPECT_EQ(view.makeShortcutPage(), "shortcut");
    EXPECT_EQ(view.placement(), "applications");
    EXPECT_EQ(view.loginItem(), "off");
    EXPECT_EQ(view.prefs().appearance, "system");
    EXPECT_EQ(column(*view.bots(), "key"), (QStringList{"kitchen", "garden"}));
    EXPECT_EQ(column(*view.tokens(), "id"), (QStringList{"aaaaaaaaaaa1", "aaaaaaaaaaa2"}));
    // The fixture sets usedAt only on the second token; a missing time shows as -1.
    EXPECT_EQ(column(*view.tokens(), "usedAt"), (QStringList{"-1", "5"}));
    EXPECT_EQ(column(*view.tokens(), "mode"), (QStringList{"", ""}));
    // The Shortcuts page's order: active first.
    EXPECT_EQ(column(*view.shortcuts(), "id"), (QStringList{"aaaaaaaaaaa1", "aaaaaaaaaaa2"}));
    EXPECT_EQ(column(*view.activity(), "outcome"), (QStringList{"answered", "refused"}));
    EXPECT_EQ(view.tr()->lang(), "en");
    EXPECT_EQ(view.tr()->text("cancel"), "Cancel");
}

TEST_F(ModelViewTest, ListsChangeRowByRowWhileTheModelRefreshes)
{
    QSignalSpy botsReset(view.bots(), &QAbstractItemModel::modelReset);
    QSignalSpy botData(view.bots(), &QAbstractItemModel::dataChanged);
    QSignalSpy activityInserted(view.activity(), &QAbstractItemModel::rowsInserted);
    QSignalSpy activityChanged(view.activity(), &QAbstractItemModel::dataChanged);
    QSignalSpy tokensMoved(view.shortcuts(), &QAbstractItemModel::rowsMoved);

    script->bots[1].name = "The garden";
    script->bots.push_back(bot("attic", "33"));
    // The new record goes in front and pushes the others down, which should be one insert and no
    // dataChanged for the two that stay.
    script->activity.insert(script->activity.begin(), record("00000000000000b3", "answered"));
    // The pending token becomes active and newer than the first: it moves up the Shortcuts list.
    script->tokens[1].state = TokenState::active;
    test::await(model->refresh());

    EXPECT_EQ(column(*view.bots(), "name"), (QStringList{"Bot kitchen", "The garden", "Bot attic"}));
    EXPECT_EQ(botsReset.size(), 0);
    // Only the renamed garden counts here: the added attic is an insert, and kitchen is untouched.
    ASSERT_EQ(botData.size(), 1);
    EXPECT_EQ(botData[0][2].value<QList<int>>(), QList<int>{view.bots()->roleNames().key("name")});
    EXPECT_EQ(activityInserted.size(), 1);
    EXPECT_EQ(activityChanged.size(), 0);
    EXPECT_EQ(column(*view.shortcuts(), "id"), (QStringList{"aaaaaaaaaaa2", "aaaaaaaaaaa1"}));
    EXPECT_EQ(tokensMoved.size(), 1);

    script->bots.erase(script->bots.begin());
    test::await(model->refresh());
    EXPECT_EQ(column(*view.bots(), "key"), (QStringList{"garden", "attic"}));
    EXPECT_EQ(view.bots()->count(), 2);
}

TEST_F(ModelViewTest, PropertiesTellOnlyOfRealChanges)
{
    auto spies = spyAll();
    test::await(model->refresh());
    EXPECT_EQ(told(spies), std::vector<std::string>{}) << "a refresh that found nothing new";

    // Only a bot's name: the list changes, the snapshot's single values do not.
    script->bots[0].name = "Kitchen";
    test::await(model->refresh());
    // A rename is told by the bots list's own dataChanged, so no property of the view has to
    // signal it.
    EXPECT_EQ(told(spies), std::vector<std::string>{});

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> told;
    } cases[] = {
        {"the last answer", [&] { script->status.lastAt = 2000; }, {"status"}},
        {"the usage question answered", [&] { script->settings.usageCounts = true; }, {"snapshot", "asksUsage"}},
        {"the key rejected", [&] { script->access = AcceptedState::rejected; },
         {"progress", "setUp", "makeShortcutPage", "snapshot"}},
    };
    // The changes add up: each case keeps the script as the last one left it, so clearing the
    // spies is what limits the names to the current change.
    for (const Case& c : cases) {
        for (auto& [name, spy] : spies)
            spy->clear();
        c.change();
        test::await(model->refresh());
        auto names = told(spies);
        auto expected = c.told;
        // The table lists names in free order while told() is sorted: {"snapshot", "asksUsage"}
        // has to become {"asksUsage", "snapshot"} to match.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.what;
    }

    for (auto& [name, spy] : spies)
        spy->clear();
    view.go("help");
    EXPECT_EQ(view.page(), "help");
    EXPECT_EQ(told(spies), (std::vector<std::string>{"page", "visit"}));
    view.go("help");
    EXPECT_EQ(spies["visit"]->size(), 2) << "every request counts a visit";
    EXPECT_EQ(spies["page"]->size(), 1);
}

TEST_F(ModelViewTest, TextObjectsChangeWithTheirLanguageOnly)
{
    QSignalSpy tr(&view, &ModelView::trChanged);
    QSignalSpy phone(&view, &ModelView::phoneTrChanged);
    view.setUiLang("de");
    test::await(model->refresh());
    EXPECT_EQ(view.tr()->lang(), "de");
    EXPECT_EQ(view.tr()->text("cancel"), "Abbrechen");
    EXPECT_EQ(tr.size(), 1);
    EXPECT_EQ(phone.size(), 0) << "the phone still speaks English";
    EXPECT_EQ(view.phoneTr()->lang(), "en");

    view.setPhoneLang("ja");
    // The new phone language is waited for in the snapshot, since this call is not awaited.
    ASSERT_TRUE(test::spinUntil([&] { return view.snapshot().phoneLang == "ja"; }));
    EXPECT_EQ(phone.size(), 1);
    EXPECT_EQ(view.phoneTr()->text("cancel"), "キャンセル");

    // Both in one language: the phone's texts are the interface's, new with them.
    view.setUiLang("ja");
    EXPECT_EQ(tr.size(), 2);
    // The phone's language stays "ja" here, yet its signal comes again: once for en to ja, once
    // for the change to the interface's text object.
    EXPECT_EQ(phone.size(), 2);
    EXPECT_EQ(view.phoneTr()->lang(), "ja");
}

TEST_F(ModelViewTest, TheViewsWritesReachTheModel)
{
    view.setDraft("kitchen", "", true, "de-DE", false);
    ASSERT_TRUE(model->draft());
    EXPECT_EQ(model->draft()->bot, "kitchen");
    // The empty second argument arrives in the model as no value rather than as an empty string.
    EXPECT_EQ(model->draft()->replaces, std::nullopt);
    EXPECT_EQ(model->draft()->siriLang, "de-DE");
    EXPECT_TRUE(view.draft().present && view.draft().entry);
    view.clearDraft();
    EXPECT_FALSE(view.draft().present);

    model->setRenamedNotice(RenamedBotNotice{"kitchen", "Kitchen"});
    EXPECT_EQ(view.renamedNotice().name, "Kitchen");
    view.clearRenamedNotice();
    EXPECT_FALSE(model->renamedNotice());

    // Each call adds or takes out one id: old1 goes in and out again, which leaves old2 alone.
    view.setImportKeep("old1", true);
    view.setImportKeep("old2", true);
    view.setImportKeep("old1", false);
    EXPECT_EQ(view.importKeep(), QStringList{"old2"});

    // Links open through the model's opener while it is shown; the model too opens only web pages.
    Links links(nullptr);
    links.open(QUrl("https://example.org/news?a=b c"));
    // Of these only the http address gets through; a file, a script and an https address without a
    // host are dropped.
    for (const char* url : {"http://example.org", "file:///etc/passwd", "javascript:alert(1)", "https://"})
        model->openUrl(url);
    // The space is percent-encoded on the way from QUrl to the opener, and the model's own call
    // comes second.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/news?a=b%20c", "http://example.org"}));
}

TEST_F(ModelViewTest, WithoutAModelEverythingIsBlank)
{
    QSignalSpy attached(&view, &ModelView::attachedChanged);
    // Ends the model while the view lives on, so the reads below have to work without one.
    end();
    EXPECT_EQ(attached.size(), 1);
    EXPECT_FALSE(view.attached());
    EXPECT_FALSE(view.loaded());
    EXPECT_EQ(view.page(), "");
    EXPECT_EQ(view.bots()->count(), 0);
    EXPECT_EQ(view.activity()->count(), 0);
    EXPECT_FALSE(view.status().present);
    // With no model attached, text() gives back the key itself.
    EXPECT_EQ(view.tr()->text("cancel"), "cancel");
    view.go("help");  // warns, does nothing
}

} // namespace
} // namespace velmora
