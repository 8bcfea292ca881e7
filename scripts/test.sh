#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, builds everything again as Release and runs every test there, then a short run
# of every benchmark (and, where they exist, the fuzz targets and the ThreadSanitizer-labelled tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Each build folder goes once its stage has passed: four folders with debug information do not
# fit on every machine at once (a CI machine ran out of disk in the last one). A failing stage
# keeps its folder to look into; QFMX_KEEP_BUILDS=1 keeps them all.
done_with() {
  if [ "${QFMX_KEEP_BUILDS:-0}" != 1 ]; then
    rm -rf "$1"
  fi
}

# Each stage's objects carry the line tables its reports need, not a debugger's whole
# information (QFMX_DEBUG_INFO=lines): they are built to be run once and thrown away. Builds
# go through the compiler cache where it is installed (scripts/build.sh).
echo "== build (ASan + UBSan)"
# The benchmarks are built and run in the Release stage only.
bash "$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQFMX_SANITIZE=ON -DQFMX_BENCH=OFF \
  -DQFMX_DEBUG_INFO=lines
echo "== tests"
(cd "$root/build/asan" && ctest -j "$jobs" --output-on-failure --timeout 600)
done_with "$root/build/asan"

# Users run the Release build, and the optimiser can change results the Debug build never
# shows, so every test runs there too; the benchmarks use the same build folder.
echo "== Release build: every test"
bash "$root/scripts/build.sh" "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DQFMX_TESTS=ON -DQFMX_BENCH=ON \
  -DQFMX_DEBUG_INFO=lines
(cd "$root/build/bench" && ctest -j "$jobs" --output-on-failure --timeout 600)

echo "== benchmarks (short runs)"
bash "$root/bench/run-all.sh" "$root/build/bench"
done_with "$root/build/bench"

if [ -f "$root/fuzz/CMakeLists.txt" ]; then
  echo "== fuzz targets (short runs)"
  # Only the fuzz targets and the libraries they link are built here.
  QFMX_BUILD_TARGETS=qfmx_fuzz_targets bash "$root/scripts/build.sh" "$root/build/fuzz" -DCMAKE_BUILD_TYPE=Debug \
    -DQFMX_FUZZ=ON -DQFMX_TESTS=OFF -DQFMX_BENCH=OFF -DQFMX_DEBUG_INFO=lines -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++
  bash "$root/fuzz/run-all.sh" "$root/build/fuzz"
  done_with "$root/build/fuzz"
fi

if grep -rqs 'LABELS tsan\|LABELS.*tsan' "$root/tests" --include=CMakeLists.txt; then
  echo "== ThreadSanitizer tests"
  # Only the test programs that run here (the folders labelled tsan) are built.
  QFMX_BUILD_TARGETS=qfmx_tsan_tests bash "$root/scripts/build.sh" "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug \
    -DQFMX_TSAN=ON -DQFMX_BENCH=OFF -DQFMX_DEBUG_INFO=lines
  # Left to the other two runs, where the thread sanitizer cannot judge them: tests that start
  # programs (a multi-threaded process that forks, or QProcess, which hides the forking thread's
  # locks from it: the crash-durability child, the package checks through dpkg-deb, the keyring
  # on its own session bus) and tests whose work goes through Qt's shared thread pool, whose
  # hand-over to a waiting pool thread (Qt's own futex locks) it cannot see.
  tsan_unjudged='^(RouteSyncRun\.KillDuringALocalUpdateNeverLosesTheRoute|FetchTasks\.(OnlyASignedPackageOfTheAnnouncedVersionIsRecorded|ASecondInstallerGetsANameOfItsOwnAndNoKeyAcceptsNothing)|model\.AccountSettingsInKeyring|Nautiloft(Availability)?\..*|MapPageTest\..*|UserLayersPage\.ALayerRestoredFromTheTrashComesBackInTheList)$'
  (cd "$root/build/tsan" && TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp" ctest -j "$jobs" -L tsan -E "$tsan_unjudged" --output-on-failure --timeout 600)
  done_with "$root/build/tsan"
fi
echo "== all tests passed"
