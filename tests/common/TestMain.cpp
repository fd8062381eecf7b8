#include "tests/common/TestDesk.h"

#include <QApplication>
#include <gtest/gtest.h>

// The sanitizers' run-time options, built into every test binary so a binary run by hand behaves as
// under ctest: a report ends the run with its stack, and the suppressions are those of the tree
// (tests/sanitizers/), which hold only what Qt and the system's libraries own.
extern "C" {
const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:"
           "fast_unwind_on_malloc=0";
}
const char* __lsan_default_options()
{
    return "print_suppressions=0:suppressions=" TAVISENT_SOURCE_DIR "/tests/sanitizers/lsan.supp";
}
const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" TAVISENT_SOURCE_DIR
           "/tests/sanitizers/ubsan.supp";
}
}

int main(int argc, char** argv)
{
    // Before anything reads the environment: the desk of the caller is not the tests' to see.
    TestDesk desk;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 0;
    {
        QApplication app(argc, argv);
        app.setApplicationName(QStringLiteral("Tavisent"));
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
