// The main of every test program: an application object on the offscreen platform, so that
// queued calls to the main thread can be driven without a display. Programs that test widgets
// get a QApplication (QFMX_TEST_WIDGETS, set by the build); the others a QGuiApplication, so
// they neither need nor load Qt Widgets.
#ifdef QFMX_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// Qt is not built with the thread sanitiser and locks with futexes it cannot see, so the
// memory Qt allocates and frees for its own event queue (posted from several threads)
// looks unordered. Only the allocation calls made inside Qt are ignored; every access our
// own code makes, also inside Qt's callbacks, is still checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n";
}
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        TTestApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        // Every result is in. On a machine without a sound server, Qt Multimedia's sample loader
        // can hang the application object's teardown (or the exit after it) once a test has
        // played a sound; the program then ends with its result after a generous wait instead
        // of until the test driver's timeout.
        std::thread([result] {
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::fprintf(stderr,
                         "The teardown after the tests hung for 30 s; ending with the tests' result.\n");
            std::fflush(stderr);
            std::_Exit(result);
        }).detach();
    }
    return result;
}
