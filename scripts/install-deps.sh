#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Zarvik needs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libxml2-dev libxml2-utils libicu-dev libhowardhinnant-date-dev libical-dev tzdata
  python3 python3-olefile libgsf-bin libjavascriptcoregtk-4.1-dev
  tj3 unrtf libzip-dev zlib1g-dev
  postgresql libpq-dev
  qt6-base-dev fonts-dejavu-core graphviz poppler-utils
  apache2 libssl-dev
  bison python3-shapely libtiff-dev
  default-jre-headless default-jdk-headless libapache-poi-java libjaxb-java libjaxb-api-java
  radicale
  libsecret-1-dev gnome-keyring dbus-daemon
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
