// The program's tests: GoogleTest with a QGuiApplication, offscreen. Started with --run-through
// first, this program is instead the velmora program driven by the run-through test.
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include "run_through.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], velmora::test::RunThrough::childFlag) == 0) {
        std::vector<char*> args{argv[0]};
        args.insert(args.end(), argv + 2, argv + argc);
        return velmora::test::RunThrough::child(static_cast<int>(args.size()), args.data());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
