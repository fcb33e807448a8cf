#!/usr/bin/env bash
# Sets up the machine and runs the tests, stage by stage:
#
#   scripts/test.sh              every stage, in the order below
#   scripts/test.sh STAGE...     only those stages (still in the order below)
#
#   layering     the include and import lines of ARCHITECTURE.md
#   lint         type check and lint of the interface; the benchmark scripts parse
#   unit         C++ unit and component tests (build/test)
#   interface    the interface tests (Vitest)
#   e2e          the whole program end to end (build/test)
#   sanitizers   the C++ tests built with address and undefined-behaviour
#                sanitizers, and the program itself so built, closed while a
#                page fetch hangs
#   hostile      a hostile server: seeded wrong answers to the program's
#                requests while it signs in, lists, opens and reads, against
#                the test build and the sanitizer build of the program
#                (INKWARDEN_HOSTILE_ANSWERS wrong answers, default 100;
#                INKWARDEN_HOSTILE_SEED, default 1)
#   fuzz         bounded fuzzing
#   reproducible the Debian package built twice, in two clones at different
#                paths and times, gives the same bytes (about half an hour:
#                not run unless named)
#
# Every stage but layering runs the setup first; unit, e2e, sanitizers and
# hostile build the test tree. The build trees are the presets of CMakePresets.json.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${INKWARDEN_JOBS:-$(nproc)}"
export INKWARDEN_E2E_PORT="${INKWARDEN_E2E_PORT:-18787}"

all_stages=(layering lint unit interface e2e sanitizers hostile fuzz reproducible)
# Run when no stage is named.
default_stages=(layering lint unit interface e2e sanitizers hostile fuzz)
declare -A wanted=()
if (($# == 0)); then
  for stage in "${default_stages[@]}"; do wanted[$stage]=1; done
fi
for stage in "$@"; do
  case " ${all_stages[*]} " in
    *" $stage "*) wanted[$stage]=1 ;;
    *) echo "unknown stage '$stage'; stages: ${all_stages[*]}" >&2; exit 2 ;;
  esac
done
wants() { for stage in "$@"; do [ -n "${wanted[$stage]:-}" ] && return 0; done; return 1; }

step() { printf '\n=== %s ===\n' "$*"; }

# Every stage that could hang ends by a time limit far above its run time on a
# 2-core machine (see "Tests" in README.md), failing by name: e2e/run.sh limits
# each suite, CTest each test (those without a TIMEOUT of their own get
# ctest_limit seconds), and `limited` the rest.
ctest_limit=900
limited() {
  local seconds="$1" what="$2" code=0
  shift 2
  timeout --kill-after=30 "$seconds" "$@" || code=$?
  if ((code == 124 || code == 137)); then echo "!!! $what did not end within its limit of $seconds s and was stopped" >&2; fi
  return "$code"
}

if wants layering; then
  step "layering"
  bash scripts/check-layering.sh
fi

if wants lint unit interface e2e sanitizers fuzz hostile; then
  step "setup"
  bash scripts/setup.sh
  . scripts/node-env.sh
fi

if wants lint; then
  step "type check and lint of the interface"
  (cd ui && npx tsc --noEmit && npx eslint .)
  step "benchmark scripts parse (scripts/bench.sh runs them)"
  for script in bench/run/*.mjs bench/run/parts/*.mjs bench/page/*.js; do node --check "$script"; done
fi

if wants unit e2e sanitizers hostile; then
  step "build (tests, test CA, server at 127.0.0.1:$INKWARDEN_E2E_PORT)"
  cmake --preset test >/dev/null
  cmake --build --preset test -j"$jobs"
fi

if wants interface; then
  step "interface tests"
  (cd ui && limited 600 "the interface tests" npm test --silent)
fi

if wants unit; then
  step "C++ tests"
  ctest --preset test -j"$jobs" --timeout "$ctest_limit"
fi

if wants e2e; then
  step "end-to-end tests"
  INKWARDEN_BUILD_DIR="$root/build/test" bash e2e/run.sh
fi

if wants sanitizers; then
  step "sanitizer build (address, undefined behaviour)"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$jobs"
  ctest --preset asan -j"$jobs" --timeout "$ctest_limit"

  step "sanitizer build of the program, closed and restarted while a page fetch hangs"
  # Only the executable: the C++ tests ran under the sanitizers above.
  cmake --preset asan-program >/dev/null
  cmake --build --preset asan-program -j"$jobs"
  # GTK and fontconfig keep allocations for the life of the process: leaks are
  # not this check's business; use of freed memory and undefined behaviour are.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS="print_stacktrace=1:suppressions=$root/e2e/ubsan.supp" \
    INKWARDEN_BUILD_DIR="$root/build/test" INKWARDEN_E2E_PROGRAM="$root/build/asan-program/bin/inkwarden" \
    bash e2e/run.sh e2e/closing.test.mjs
fi

if wants hostile; then
  step "a hostile server, against the program and its sanitizer build"
  INKWARDEN_BUILD_DIR="$root/build/test" bash e2e/run.sh e2e/hostile-server.test.mjs
  cmake --preset asan-program >/dev/null
  cmake --build --preset asan-program -j"$jobs"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS="print_stacktrace=1:suppressions=$root/e2e/ubsan.supp" \
    INKWARDEN_BUILD_DIR="$root/build/test" INKWARDEN_E2E_PROGRAM="$root/build/asan-program/bin/inkwarden" \
    bash e2e/run.sh e2e/hostile-server.test.mjs
fi

if wants fuzz; then
  step "fuzzing (bounded)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$jobs"
  ctest --preset fuzz --timeout "$ctest_limit"
fi

if wants reproducible; then
  step "the Debian package, built twice, is the same bytes"
  bash scripts/reproducible-test.sh
fi
