#!/usr/bin/env bash
# Runs one suite inside the private desktop session.
set -euo pipefail
exec bash "$(dirname "$0")/desktop-session.sh" node --test --test-concurrency=1 "$1"
