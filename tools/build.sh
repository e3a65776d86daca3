#!/usr/bin/env bash
# Builds everything in release mode into build/release: the game core natively and as wasm,
# the art, the client bundle, the web root and the host that embeds it, the tools and tests.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build
# Compiles go through ccache where it is installed (tools/setup.sh installs it), so a second
# clone on the same machine reuses the objects of the first: paths below the clone count as
# relative. The sub-builds (Windows host, Emscripten) read the same settings from the environment.
launchers=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache EM_COMPILER_WRAPPER=ccache
  launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBELVANE_FULL_WEB=ON "${launchers[@]}" \
  >build/configure.log 2>&1 ||
  { cat build/configure.log; exit 1; }
cmake --build build/release -j"$jobs"
