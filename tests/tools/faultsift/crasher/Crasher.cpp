// A program that crashes with the program's crash handler installed: Crasher <folder>.

#include "uThreadUtils.h"

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace {
// Not inlined, so that the crash happens in a function of this program.
__attribute__((noinline)) void Fault(volatile int* aWhere) {
    *aWhere = 42;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 3;
    // No core file of the test's crashes.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    InstallCrashHandler(argv[1], "QuillmereFMX", "1.2.3.4");
    // Not null: the undefined-behaviour sanitizer would stop a store to null before it faults.
    // Read from a volatile, so that the compiler does not see (and warn about) the bad address.
    volatile std::uintptr_t address = 64;
    Fault(reinterpret_cast<volatile int*>(address));
    return 0;
}
