// The child side of the run-through test: the real program's entry with a driver that does what
// a user does on a first start, through the same model actions the pages call, and quits through
// the tray's Quit.
#include "run_through.hpp"

#include <functional>
#include <iostream>
#include <string>

#include <QAbstractItemModel>
#include <QAction>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/app_delegate.hpp"
#include "app/entry.hpp"
#include "app/main_window.hpp"
#include "app/tray_menu.hpp"
#include "ui/dev_seed.hpp"
#include "ui/model/app_model.hpp"
#include "ui/model/bridge.hpp"
#include "ui/pages/activity_list_model.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/shell_presenter.hpp"

namespace velmora::test::RunThrough {

namespace {

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

UiTask<bool> until(std::function<bool()> done, int limitMs)
{
    for (int waited = 0;; waited += 20) {
        if (done())
            co_return true;
        if (waited >= limitMs)
            co_return false;
        co_await uiSleep(20);
    }
}

bool textShown(QQuickItem* item, const QString& text)
{
    if (!item || !item->isVisible())
        return false;
    if (item->property("text").toString().contains(text))
        return true;
    for (QQuickItem* child : item->childItems())
        if (textShown(child, text))
            return true;
    return false;
}

bool inActivity(const QString& text)
{
    QAbstractItemModel* rows = ModelView::instance()->activity();
    const int role = rows->roleNames().key("question", -1);
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->data(rows->index(row, 0), role).toString() == text)
            return true;
    return false;
}

// The question's row: on the home page once the window shows it, else in the activity the pages
// show.
bool rowShown(AppDelegate& app)
{
    const QString text = QString::fromUtf8(question);
    if (!app.window().rootView().isEmpty() && !ShellPresenter::pageUrl(QStringLiteral("home")).isEmpty())
        return textShown(app.window().window()->contentItem(), text);
    return inActivity(text);
}

UiTask<void> drive(AppDelegate& app)
{
    AppModel& m = app.model();
    const auto fail = [&](const std::string& why) {
        say("fail " + why);
        app.tray().quitAction()->trigger();
    };
    if (!co_await until([&] { return m.loaded() && m.status() && m.status()->running; }, 20000))
        co_return fail("the gateway did not start");
    say("started");

    if (!co_await m.saveKey("velmora-run-through-key"))
        co_return fail("the key was not saved");
    say("key-saved");
    if (!co_await m.createBot("Kitchen") || m.snapshot().bots.empty())
        co_return fail("the bot was not added");
    const std::string bot = m.snapshot().bots.front().key;
    say("bot-added " + bot);
    if (!m.snapshot().credential || m.snapshot().credential->access != AcceptedState::ok)
        co_await m.checkKey(false);
    if (!m.snapshot().credential || m.snapshot().credential->access != AcceptedState::ok)
        co_return fail("the key was not accepted");
    say("key-accepted");

    ShortcutInput input;
    input.bot = bot;
    const auto made = co_await m.makeShortcut(input, false);
    if (!made)
        co_return fail("no Shortcut was made");
    const auto built = m.builds().find(made->tokenId);
    if (built == m.builds().end())
        co_return fail("the Shortcut has no file");
    const auto file = built->second.file;
    const auto token = co_await onWorker(&m, [file] { return DevSeed::token(file); });
    if (!token)
        co_return fail("the Shortcut file holds no token");
    say("shortcut-made " + made->tokenId);
    const auto link = co_await m.link(made->tokenId);
    if (!link)
        co_return fail("no download link was made");
    say("ready " + std::to_string(m.status()->port) + " " + *token + " " + bot + " " + link->url);
    // The user opens the home page to see the question come in.
    m.go(Page::home);

    if (!co_await until([&] { return rowShown(app); }, 30000))
        co_return fail("the question's row did not show");
    say("row-shown");
    app.tray().quitAction()->trigger();
}

} // namespace

int child(int argc, char** argv)
{
    return Entry::run(argc, argv, [](AppDelegate& app) {
        // Once the event loop runs, like a user after the window appeared.
        QMetaObject::invokeMethod(&app, [&app] { spawn(drive(app)); }, Qt::QueuedConnection);
    });
}

} // namespace velmora::test::RunThrough
