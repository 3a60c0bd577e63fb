#!/usr/bin/env bash
# Installs what is missing, builds the tree with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test headless, builds the
# optimised configuration that scripts/run.sh ships and runs every test on it
# again, then builds the concurrency tests under ThreadSanitizer and runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Most test cases spend their time starting a process or waiting on a
# simulated line, not computing: three per core keep the cores busy. The
# sanitized programs compute several times slower, and two per core keep a
# simulated peer's thread from waiting behind the others for longer than its
# line lets a reply be late.
test_jobs=$(( 3 * $(nproc) ))
sanitized_test_jobs=$(( 2 * $(nproc) ))

scripts/check-layers.sh
scripts/install-deps.sh

# ctest starts its tests in decreasing order of cost, the time each took in
# the tree's earlier runs. A fresh tree has none, and a long program started
# last keeps the run going alone at its end: this seeds the costs of the
# longest programs (seconds in the sanitized tree on two cores), so they
# start first. A tree's own measured costs, once it has them, are kept.
seed_test_costs() {
  local costs="$1/Testing/Temporary/CTestCostData.txt"
  [ -f "$costs" ] && return 0
  mkdir -p "$(dirname "$costs")"
  cat >"$costs" <<'COSTS'
DotfieldPreviewArcsTests 1 365
DotfieldEndToEndTests 1 257
DotfieldPositionerReadingRuleTests 1 220
DotfieldShellWindowTests 1 162
VeltranePatternsDXFTests 1 159
VeltranePatternsToolPathTests 1 158
DotfieldPrintingOnSimulatedInstrumentTests 1 119
DotfieldElectronicsTests 1 60
DotfieldRelayTests 1 40
DotfieldPositionerLineNoiseTests 1 30
DotfieldSerialLinkTests 1 25
---
COSTS
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Line tables are all a sanitizer report needs; full debug information costs
# a third of the optimised build's compile time and a tenth of the debug one's.
scripts/build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DDOTFIELD_SANITIZE=address,undefined -DDOTFIELD_WERROR=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
seed_test_costs build-test
(cd build-test && ctest --output-on-failure --parallel "$sanitized_test_jobs" --timeout 300)

# The build that ships: scripts/run.sh's configuration, with the tests.
scripts/build.sh build-rel -DCMAKE_BUILD_TYPE=Release -DDOTFIELD_WERROR=ON -DDOTFIELD_BUILD_BENCHMARKS=OFF
seed_test_costs build-rel
(cd build-rel && ctest --output-on-failure --parallel "$test_jobs" --timeout 300)
# The program's window on real desktops (weston, and Xvfb with jwm and
# xfwm4, at three screens), from the Release build.
scripts/desktop-check.sh build-rel

DOTFIELD_BUILD_TARGETS=concurrency-tests scripts/build.sh build-tsan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTFIELD_SANITIZE=thread -DDOTFIELD_WERROR=ON -DDOTFIELD_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd build-tsan && ctest --output-on-failure --parallel "$test_jobs" --timeout 300 -L concurrency)
