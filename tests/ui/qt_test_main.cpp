#include <gtest/gtest.h>

#include <QApplication>

#include "ui/dialogs.h"

// Widget tests need one QApplication for the whole run; CTest picks the
// offscreen platform. No dialog ever waits for a user here.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests at build time happens outside CTest: no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Dialogs::answer_in_tests(true);
    return RUN_ALL_TESTS();
}
