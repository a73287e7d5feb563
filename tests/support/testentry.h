// Part of every test source: the test program's precompiled header, or
// included ahead of the source (-include) where there is none. Nothing in
// it may differ between the sources, or GCC drops the precompiled header
// without a word.
//
// The tests of a folder are one program (cmake/ZerakHelpers.cmake); each
// test source defines one entry instead of main, zerak_test_<TestX>, named
// after the class its macro names; the build reads that name from the
// source and the program's main picks the entry by the test's name in its
// first argument. The three macros do what QTEST_MAIN, QTEST_GUILESS_MAIN
// and QTEST_APPLESS_MAIN do in a main of their own; a source that sets
// things up before its application object writes
//     ZERAK_TEST_ENTRY(TestX) { ... }
// where it would write main (argc and argv are main's).
//
// Everything of a test source after its includes sits in
//     namespace ZERAK_TEST_UNIT { ... } // namespace ZERAK_TEST_UNIT
// with the moc include inside and the entry after it. The build makes the
// name one of the source's own where sources are compiled together (unity
// sources), so that no source sees another's helpers, and leaves it empty
// otherwise (an anonymous namespace); moc always reads it empty, so a
// class's name is the same in both. The entry is outside, naming the class
// as ZERAK_TEST_UNIT::TestX.
#pragma once

#define ZERAK_TEST_ENTRY(TestObject) int zerak_test_##TestObject(int argc, char *argv[])

#define ZERAK_TEST_MAIN(TestObject) \
    ZERAK_TEST_ENTRY(TestObject) \
    { \
        QTEST_MAIN_IMPL(ZERAK_TEST_UNIT::TestObject) \
    }

#define ZERAK_TEST_GUILESS_MAIN(TestObject) \
    ZERAK_TEST_ENTRY(TestObject) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<ZERAK_TEST_UNIT::TestObject>(); \
        QCoreApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        ZERAK_TEST_UNIT::TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

#define ZERAK_TEST_APPLESS_MAIN(TestObject) \
    ZERAK_TEST_ENTRY(TestObject) \
    { \
        TESTLIB_SELFCOVERAGE_START(TestObject) \
        ZERAK_TEST_UNIT::TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }
