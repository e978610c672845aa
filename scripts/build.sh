#!/usr/bin/env bash
# Configures and builds Arquebel into ./build: every target, or only the
# targets named (`bash scripts/build.sh arquebel` builds the program alone).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
if (($#)); then
  cmake --build build --target "$@"
else
  cmake --build build
fi
