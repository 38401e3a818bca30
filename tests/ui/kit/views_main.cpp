#include <QGuiApplication>
#include <gtest/gtest.h>

// The views' C++ needs a GUI application object (fonts, colours); offscreen unless told otherwise,
// so that listing the tests at build time needs no display either.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
