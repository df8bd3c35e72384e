#include <gtest/gtest.h>

#include <QtGlobal>

#include "platform/regex_jit.h"

#ifdef ZUMOREKA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// The main of every test program: one Qt application object for the whole run (a QApplication for
// the window tests, the GUI side of Qt for fonts, pictures and pages elsewhere), then GoogleTest.
int main(int argc, char** argv)
{
    // As the programs do: pictures are decoded on worker threads (see platform/regex_jit.h).
    platform::turn_off_regex_jit();
#ifndef _WIN32 // Windows has its own platform always; offscreen is not deployed there
    // CTest asks for the offscreen platform; listing the tests at build time and a run by hand get it
    // here, so that no test needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // GoogleTest takes its flags out first: Qt keeps argc and argv as they are when it starts.
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
