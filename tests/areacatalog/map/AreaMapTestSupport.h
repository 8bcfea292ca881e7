#pragma once

// The map control and Qt's text drawing run threads of Qt's own, which the thread sanitiser
// cannot see into (Qt is not built with it), so their hand-overs look like races. These tests
// inherit the area tests' thread-sanitiser label with their folder and step aside in that
// build; every other build runs them.

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#define SKIP_IN_THREAD_SANITIZER_BUILD() GTEST_SKIP() << "Qt's own threads are not instrumented"
#else
#define SKIP_IN_THREAD_SANITIZER_BUILD() (void)0
#endif
