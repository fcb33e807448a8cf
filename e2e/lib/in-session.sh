#!/usr/bin/env bash
# Runs one suite inside the private desktop session. Once its tests are done
# the suite ends, even if a child it started still holds a pipe open to it
# (e2e/run.sh then ends that child).
set -euo pipefail
exec bash "$(dirname "$0")/desktop-session.sh" node --test --test-concurrency=1 --test-force-exit "$1"
