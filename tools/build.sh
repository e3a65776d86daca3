#!/usr/bin/env bash
# Builds everything in release mode into build/release: the game core natively and as wasm,
# the art, the client bundle, the web root and the host that embeds it, the tools and tests.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBELVANE_FULL_WEB=ON >build/configure.log 2>&1 ||
  { cat build/configure.log; exit 1; }
cmake --build build/release -j"$jobs"
