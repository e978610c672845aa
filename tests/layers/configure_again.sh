#!/usr/bin/env bash
# A configure with nothing changed gives the build nothing to do: what a
# build of every target would run after configuring again is no more than
# what it would run before (dry runs: nothing is built). So a second
# `bash scripts/run.sh` compiles and links nothing. On a tree not built
# whole, what was left to build before stays; nothing joins it.
# Usage: configure_again.sh <cmake> <ninja> <build folder>
set -euo pipefail
cmake=$1
ninja=$2
build=$3
manifest=$(mktemp)
trap 'rm -f "$manifest"' EXIT

# The commands a build of every target would run, without their counts. The
# dry run reads a copy of the build's manifest: from build.ninja itself,
# ninja would first re-run the configure (which a dry run only names) and
# stop there.
pending() {
  cp "$build/build.ninja" "$manifest"
  "$ninja" -C "$build" -f "$manifest" -n | sed -n 's/^\[[0-9]*\/[0-9]*\] //p' | sort
}

before=$(pending)
"$cmake" "$build" >/dev/null
after=$(pending)
added=$(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after"))
if [ -n "$added" ]; then
  echo "Configuring again with nothing changed gave the build more to do:"
  printf '%s\n' "$added"
  exit 1
fi
echo "Configuring again left the build nothing more to do."
