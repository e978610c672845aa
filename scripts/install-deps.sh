#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Arquebel.
set -euo pipefail
PKGS="cmake ninja-build g++ binutils pkg-config ccache qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl1-mesa-dev libsodium-dev libsqlite3-dev libzint-dev libxml2-dev sqlite3 poppler-utils fonts-dejavu-core fonts-liberation xvfb openbox x11-utils libx11-dev libxtst-dev"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
