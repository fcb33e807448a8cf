#!/usr/bin/env bash
# Sets up the machine and runs every test: the layering check, type check and
# lint of the interface, C++ unit and component tests,
# the interface tests, the whole program end to end, a sanitizer build of the
# C++ tests, the program itself built with sanitizers and closed while a page
# fetch hangs, and bounded fuzzing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${INKWARDEN_JOBS:-$(nproc)}"
e2e_port="${INKWARDEN_E2E_PORT:-18787}"

step() { printf '\n=== %s ===\n' "$*"; }

step "layering"
bash scripts/check-layering.sh

step "setup"
bash scripts/setup.sh
. scripts/node-env.sh

step "type check and lint of the interface"
(cd ui && npx tsc --noEmit && npx eslint .)

step "build (tests, test CA, server at 127.0.0.1:$e2e_port)"
cmake -S . -B build/test -G Ninja -DINKWARDEN_WERROR=ON -DINKWARDEN_TEST_CA=ON \
  -DINKWARDEN_SERVER="http://127.0.0.1:$e2e_port" >/dev/null
cmake --build build/test -j"$jobs"

step "benchmark scripts parse (the programs are built above; scripts/bench.sh runs them)"
for script in bench/run/*.mjs bench/page/*.js; do node --check "$script"; done

step "interface tests"
(cd ui && npm test --silent)

step "C++ tests"
(cd build/test && ctest --output-on-failure -j"$jobs" -LE fuzz)

step "end-to-end tests"
INKWARDEN_BUILD_DIR="$root/build/test" INKWARDEN_E2E_PORT="$e2e_port" bash e2e/run.sh

step "sanitizer build (address, undefined behaviour)"
cmake -S . -B build/asan -G Ninja -DINKWARDEN_SANITIZE=ON -DINKWARDEN_BUILD_APP=OFF -DINKWARDEN_BUILD_SERVER=OFF -DINKWARDEN_TEST_CA=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/asan -j"$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" -LE fuzz)

step "sanitizer build of the program, closed and restarted while a page fetch hangs"
# Only the executable: the C++ tests ran under the sanitizers above.
cmake -S . -B build/asan-program -G Ninja -DINKWARDEN_SANITIZE=ON -DINKWARDEN_BUILD_TESTS=OFF \
  -DINKWARDEN_BUILD_SERVER=OFF -DCMAKE_BUILD_TYPE=Debug -DINKWARDEN_SERVER="http://127.0.0.1:$e2e_port" >/dev/null
cmake --build build/asan-program -j"$jobs" --target inkwarden
# GTK and fontconfig keep allocations for the life of the process: leaks are
# not this check's business; use of freed memory and undefined behaviour are.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  INKWARDEN_BUILD_DIR="$root/build/test" INKWARDEN_E2E_PROGRAM="$root/build/asan-program/bin/inkwarden" \
  INKWARDEN_E2E_PORT="$e2e_port" bash e2e/run.sh e2e/closing.test.mjs

step "fuzzing (bounded)"
CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -G Ninja -DINKWARDEN_FUZZ=ON -DINKWARDEN_BUILD_APP=OFF \
  -DINKWARDEN_BUILD_SERVER=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"$jobs" --target fuzz_url fuzz_json
(cd build/fuzz && ctest --output-on-failure -L fuzz)
