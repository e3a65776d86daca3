#!/usr/bin/env bash
# The project's figures in one run: builds what they need, then measures the simulation natively
# and as WebAssembly under node, the page in headless Chromium, the web root's size and the hub
# under wrk. Prints one JSON object (its "summary" holds the headline numbers), also written to
# build/figures/bench.json. Build and test output goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh >&2
tools/build.sh >&2
exec node tools/bench/report.mjs
