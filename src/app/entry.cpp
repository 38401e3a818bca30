/*
 * Takes the program from its command line to its exit status. The one-shot modes return before a
 * window or a model is made. Otherwise run() first offers the start to a program already answering
 * on the data folder's socket; when none answers it makes the model, then the delegate that refers
 * to it, and enters the event loop. Teardown goes the other way round, after the loop as well as
 * when the delegate cannot start.
 */
#include "app/entry.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>

#include "app/app_delegate.hpp"
#include "app/single_instance.hpp"
#include "core/store/home.hpp"
#include "ui/app_env.hpp"
#include "ui/app_placement.hpp"
#include "ui/icon_choice.hpp"
#include "ui/kit/icon_renderer.hpp"
#include "ui/kit/view_engine.hpp"
#include "ui/l10n.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora::Entry {

namespace {

namespace fs = std::filesystem;

// The home folder the system records for the user, whatever the environment says.
fs::path systemUserHome()
{
    // The lookup can give no entry, or one without a usable folder; only an absolute path is
    // taken, and anything else falls back to Home::userHome().
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return Home::userHome();
}

const char* setFolderName(AppIcon style)
{
    switch (style) {
    case AppIcon::glow:
        return "Velmora.iconset";
    case AppIcon::black:
        return "Velmora-Black.iconset";
    case AppIcon::white:
        return "Velmora-White.iconset";
    }
    // Reached only by a value outside the styles above. The switch has no default, so a compiler
    // can warn when a style is added without a folder name.
    return "Velmora.iconset";
}

int renderIcons(const fs::path& folder, int argc, char** argv)
{
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    try {
        for (const AppIcon style : allAppIcons)
            IconRenderer::render(folder / setFolderName(style), style);
    } catch (const std::exception&) {
        // The first style that throws ends the loop; the styles after it are not attempted.
        std::cerr << "Velmora: cannot render the icon\n";
        return 1;
    }
    return 0;
}

std::vector<std::string> systemLanguages()
{
    std::vector<std::string> out;
    for (const QString& name : QLocale::system().uiLanguages())
        out.push_back(name.toStdString());
    return out;
}

// The model could not be made: the one alert of this run, or its text on standard error where
// nobody could answer it.
int modelFailed(const AppEnv& env, const std::string& description)
{
    // There is no model to ask for the language, so it is settled here: the one in env, else a
    // choice from the system's list.
    const Lang lang = env.uiLang ? *env.uiLang : L10n::preferred(systemLanguages());
    const Tr tr = L10n::load(lang, AppModel::defaultBundle());
    if (!AppDelegate::canAsk()) {
        std::cerr << "Velmora: " << tr["folderFailed"] << "\n" << description << std::endl;
        return 1;
    }
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("Velmora"));
    box.setText(QString::fromStdString(tr["folderFailed"]));
    box.setInformativeText(QString::fromStdString(description));
    box.setStandardButtons(QMessageBox::Ok);
    // exec() runs an event loop of its own, so the alert works although the program's main loop
    // never starts.
    box.exec();
    return 1;
}

} // namespace

int run(int argc, char** argv, const Driver& driver)
{
    AppEnv env;
    try {
        env = AppEnv::parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "Velmora: " << e.what() << "\n";
        return 2;
    }

    if (env.printPlacement) {
        std::cout << rawValue(AppPlacements::of(AppPlacements::runningBundle(), systemUserHome())) << "\n";
        return 0;
    }
    if (env.renderIcon)
        return renderIcons(*env.renderIcon, argc, argv);

    // Made only after the one-shot modes: a process may hold one application object at a time, and
    // renderIcons() makes its own.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setApplicationVersion(AppModel::appVersion());
    // Closing the window leaves the program in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    ViewEngine::setInterfaceFont();

    // A program already running on this data folder shows its window instead.
    const fs::path folder = Home::standardize(env.home ? *env.home : Home::defaultRoot());
    // The socket's name comes from the text of the path, so the folder is standardized first; two
    // spellings of one folder could otherwise lead to two sockets.
    const QString socket = SingleInstance::socketPath(folder);
    // Asked before the model is made, so that a second start ends with status 0 without opening
    // the same folder itself.
    if (SingleInstance::forward(socket))
        return 0;

    std::unique_ptr<AppModel> model;
    try {
        model = std::make_unique<AppModel>(env);
    } catch (const std::exception& e) {
        return modelFailed(env, e.what());
    }

    auto delegate = std::make_unique<AppDelegate>(*model);
    // Another start may have taken the socket since forward() found nobody, so `elsewhere` is
    // still possible here. It ends with 0, like the check above, while `failed` ends with 1.
    if (const auto started = delegate->start(socket); started != AppDelegate::Started::ok) {
        // The delegate refers to the model and so goes first; the model follows when its
        // unique_ptr leaves scope at the return.
        delegate.reset();
        ModelView::instance()->detach();
        if (started == AppDelegate::Started::failed)
            std::cerr << "Velmora: cannot show the window" << std::endl;
        return started == AppDelegate::Started::failed ? 1 : 0;
    }
    if (qEnvironmentVariableIsSet("VELMORA_REPORT_START")) {
        // For the start benchmark: when the window's first frame is painted.
        QObject::connect(delegate.get(), &AppDelegate::firstFrame, [] { std::cout << "first-frame" << std::endl; });
    }
    delegate->run();
    if (driver)
        driver(*delegate);
    const int status = QApplication::exec();
    // The views go before the model they show, the model (and its core thread) last.
    delegate.reset();
    ModelView::instance()->detach();
    model.reset();
    return status;
}

} // namespace velmora::Entry
