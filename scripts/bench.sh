#!/usr/bin/env bash
# Builds what the benchmarks need, then runs every benchmark of the program in
# its real engine against reference programs measured in the same run, in a
# private D-Bus session with a virtual display and an unlocked keyring, and
# prints one table. Takes some minutes; not part of the test run.
#   INKWARDEN_BENCH_PORT     loopback port of the demo server's proxy (default 18790; the server takes the next one)
#   INKWARDEN_BENCH_BATCHES  batches per figure (default 5)
#   INKWARDEN_BENCH_READ_PAGES  pages of the 1000-page document read for the memory figures (default all)
#   INKWARDEN_BENCH_PARTS    parts to run, comma-separated (default start,footprint,turns,latency,server,memory,library,heap)
#   INKWARDEN_BENCH_VARIANTS the held turns' variants to run, comma-separated (default all; see bench/run/parts/turns.mjs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
export INKWARDEN_BENCH_PORT="${INKWARDEN_BENCH_PORT:-18790}"
port="$INKWARDEN_BENCH_PORT"
build="${INKWARDEN_BENCH_BUILD_DIR:-$root/build/bench}"

bash scripts/setup.sh >/dev/null
# The program reads from the demo server over HTTPS, trusting the test authority.
cmake --preset bench -B "$build" >/dev/null
# The bench build preset's targets, built in the tree chosen above (a build
# preset cannot be pointed at another tree).
. scripts/node-env.sh
read -ra targets < <(node -p 'require("./CMakePresets.json").buildPresets.find((p) => p.name === "bench").targets.join(" ")')
cmake --build "$build" -j"${INKWARDEN_JOBS:-$(nproc)}" --target "${targets[@]}"

export INKWARDEN_BUILD_DIR="$build" INKWARDEN_BENCH_PORT="$port" NODE_EXTRA_CA_CERTS="$build/test-ca/ca.crt"
export INKWARDEN_BENCH_RAW="${INKWARDEN_BENCH_RAW:-$build/bench-raw.json}"
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(git rev-parse --short HEAD)"
dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" \
  bash e2e/lib/desktop-session.sh node bench/run/bench.mjs
