#!/usr/bin/env bash
# Installs what is missing, builds the program (its target alone: a second
# run with nothing changed builds nothing), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh arquebel
exec ./build/src/app/arquebel "$@"
