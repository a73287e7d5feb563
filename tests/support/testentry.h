// Compiled into every test source ahead of everything else (-include), so it
// holds macros only and leaves the precompiled header usable.
//
// The tests of a folder are one program (cmake/ZerakHelpers.cmake); each
// test source defines one entry instead of main, named ZERAK_TEST_ENTRY,
// which the build defines for it: zerak_test_<name> for tst_<name>.cpp.
// The program's main picks the entry by the name in its first argument.
// The three macros do what QTEST_MAIN, QTEST_GUILESS_MAIN and
// QTEST_APPLESS_MAIN do in a main of their own; a source that sets things
// up before its application object writes
//     int ZERAK_TEST_ENTRY(int argc, char **argv) { ... }
// where it would write main.
#pragma once

#define ZERAK_TEST_MAIN(TestObject) \
    int ZERAK_TEST_ENTRY(int argc, char *argv[]) \
    { \
        QTEST_MAIN_IMPL(TestObject) \
    }

#define ZERAK_TEST_GUILESS_MAIN(TestObject) \
    int ZERAK_TEST_ENTRY(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        QCoreApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

#define ZERAK_TEST_APPLESS_MAIN(TestObject) \
    int ZERAK_TEST_ENTRY(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(TestObject) \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }
