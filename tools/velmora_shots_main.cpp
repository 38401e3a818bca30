// velmora-shots: renders the interface's views and pages in given states offscreen to PNG files.
//   velmora-shots --out DIR [--lang CODE] [--dark] [--scale N] [NAME...]
//   velmora-shots --list
// A shot is one QML file tools/shots/<name>.qml (a lower-case name; capitalised files there are
// helpers the shots share); every known shot is rendered when no name is given. Each shot sees a
// real app model of its own over a temporary data folder with the scripted host of the tests (the Harness
// of tests/ui/qml), in the language and appearance asked for, in the state that the shot names on
// a line of its own, "// state: home" (tests/ui/qml/model_states.hpp), else "first-start".
// Exits 1 when a shot fails or any warning was printed while rendering, 2 on a bad command line.
// A shot whose root has an int property `settle` is given that many milliseconds (at least the
// usual) before it is taken.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include "core/store/lang.hpp"
#include "harness.hpp"
#include "ui/kit/motion.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/view_engine.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)
Q_IMPORT_QML_PLUGIN(VelmoraTestPlugin)

namespace {

using namespace velmora;

constexpr const char* usage =
    "usage: velmora-shots --out DIR [--lang CODE] [--dark] [--scale N] [NAME...]\n"
    "       velmora-shots --list\n";
// Long enough for the animations that Reduce Motion keeps (the stateful button's 0.2 s) to end.
constexpr int settleMs = 300;

struct Options {
    bool list = false;
    QString out;
    QString lang = QStringLiteral("en");
    bool dark = false;
    int scale = 1;
    QStringList names;
};

[[noreturn]] void badUsage(const std::string& why)
{
    std::fprintf(stderr, "velmora-shots: %s\n%s", why.c_str(), usage);
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                badUsage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--list")
            o.list = true;
        else if (arg == "--out")
            o.out = QString::fromStdString(value());
        else if (arg == "--lang") {
            const std::string code = value();
            if (!langFromCode(code))
                badUsage("unknown language " + code);
            o.lang = QString::fromStdString(code);
        } else if (arg == "--dark")
            o.dark = true;
        else if (arg == "--scale") {
            const std::string n = value();
            char* end = nullptr;
            const long scale = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end != '\0' || scale < 1 || scale > 4)
                badUsage("--scale takes a whole number from 1 to 4");
            o.scale = int(scale);
        } else if (arg.starts_with("-"))
            badUsage("unknown option " + arg);
        else
            o.names << QString::fromStdString(arg);
    }
    if (!o.list && o.out.isEmpty())
        badUsage("--out is required");
    return o;
}

// The shots in the resources, by name.
QStringList knownShots()
{
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/shots")).entryList({QStringLiteral("*.qml")}, QDir::Files)) {
        if (file.front().isLower())
            names << file.chopped(4);
    }
    names.sort();
    return names;
}

// The model state the shot names; empty when it names an unknown one.
QString stateOf(const QString& name)
{
    static const QRegularExpression line(QStringLiteral("^// state: (\\S+)$"),
                                         QRegularExpression::MultilineOption);
    QFile file(QStringLiteral(":/shots/%1.qml").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto found = line.match(QString::fromUtf8(file.readAll()));
    const QString state = found.hasMatch() ? found.captured(1) : QStringLiteral("first-start");
    if (!test::Harness::states().contains(state)) {
        std::fprintf(stderr, "velmora-shots: %s: no model state named %s\n", qPrintable(name), qPrintable(state));
        return {};
    }
    return state;
}

int warnings = 0;
QtMessageHandler previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        ++warnings;
    previousHandler(type, context, message);
}

// Lets the scene settle: layouts, the first frames, short animations.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool render(QQmlEngine& engine, const QString& name, const QDir& out)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/shots/%1.qml").arg(name)));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        std::fprintf(stderr, "velmora-shots: %s: %s\n", qPrintable(name),
                     component.isError() ? qPrintable(component.errorString()) : "the shot is not an Item");
        return false;
    }
    QQuickWindow window;
    window.setColor(Theme::instance()->window());
    item->setParentItem(window.contentItem());
    const auto width = [&] { return int(std::ceil(item->width() > 0 ? item->width() : item->implicitWidth())); };
    const auto height = [&] { return int(std::ceil(item->height() > 0 ? item->height() : item->implicitHeight())); };
    window.resize(std::max(width(), 1), std::max(height(), 1));
    window.show();
    // A shot may ask for longer, for animations that play under Reduce Motion too.
    const QVariant asked = item->property("settle");
    settle(asked.isValid() ? std::max(asked.toInt(), settleMs) : settleMs);
    // A layout may have grown once its text was measured.
    window.resize(std::max(width(), 1), std::max(height(), 1));
    settle(50);
    const QImage image = window.grabWindow();
    const QString file = out.filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "velmora-shots: %s: could not write %s\n", qPrintable(name), qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(options.scale));
    QGuiApplication app(argc, argv);

    const QStringList known = knownShots();
    if (options.list) {
        for (const QString& name : known)
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    for (const QString& name : options.names) {
        if (!known.contains(name))
            badUsage("no shot named " + name.toStdString() + " (see --list)");
    }
    QDir out(options.out);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "velmora-shots: cannot create %s\n", qPrintable(options.out));
        return 1;
    }

    ViewEngine::pinForTests(options.lang);
    previousHandler = qInstallMessageHandler(countWarnings);
    // Stills show scenes at rest: what Reduce Motion shows at once, the others after they settle.
    Motion::instance()->setReduce(true);
    test::Harness::setDefaults(langFromCode(options.lang.toStdString()),
                               options.dark ? Appearance::dark : Appearance::light);
    test::Harness world(nullptr);

    QQmlEngine engine;
    ViewEngine::prepare(engine);
    bool ok = true;
    for (const QString& name : options.names.isEmpty() ? known : options.names) {
        const QString state = stateOf(name);
        if (state.isEmpty()) {
            ok = false;
            continue;
        }
        // A model of its own: a shot may change what the model holds (remove a key, show a build).
        world.startState(state);
        ok = render(engine, name, out) && ok;
    }
    if (warnings > 0) {
        std::fprintf(stderr, "velmora-shots: %d warning(s) while rendering\n", warnings);
        return 1;
    }
    return ok ? 0 : 1;
}
