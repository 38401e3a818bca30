#include <QCoreApplication>
#include <gtest/gtest.h>

// The model's tests need the main thread's event loop: one application object for the whole run.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
