#!/usr/bin/env bash
# Installs what the build and the tests need: Debian packages with apt-get, npm packages from
# the committed lock file. Quick when everything is already in place.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config clang-format ccache
  emscripten node-acorn
  libboost-dev nlohmann-json3-dev libpng-dev libjpeg-dev libwebp-dev
  googletest libgtest-dev libbenchmark-dev
  chromium fonts-dejavu-core
  firefox-esr # the browser tests' Firefox set (e2e/firefox)
  g++-mingw-w64-x86-64-posix wine64
  wrk # load figures of the hub (tools/bench.sh)
  coturn # a real TURN server for the relay browser test (e2e/net/turn-relay.test.ts)
)
# The WebKit smoke run (README) brings its engine only when asked: `tools/setup.sh --webkit`.
[[ ${1:-} == --webkit ]] && packages+=(webkit2gtk-driver xvfb)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
if [[ ! -f node_modules/.package-lock.json ]] || [[ package-lock.json -nt node_modules/.package-lock.json ]]; then
  echo "Installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error
fi
