#!/usr/bin/env bash
# Installs every Debian package the project needs; apt-get runs only for what is missing.
# Every other script calls this first, so a fresh Debian machine needs nothing else.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config python3 lld
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing with libFuzzer
  clang libclang-rt-dev
  # engine dependencies
  zlib1g-dev libisal-dev libssl-dev libicu-dev
  # fonts and pictures: measuring through fontconfig, FreeType and HarfBuzz with metric-compatible fonts
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
  fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2
  # drawing and printing: the canvas and PDF pages
  libcairo2-dev
  # a compact font covering Chinese, Japanese and Korean, which the viewer's grid falls back to
  fonts-wqy-microhei
  # the viewer
  qt6-base-dev xvfb xauth
  # independent readers used by tests, and yardsticks used by benchmarks
  python3-olefile python3-openpyxl python3-pil python3-xlrd python3-msoffcrypto-tool python3-xlsxwriter unzip
  # printed PDF documents read back (pdfinfo, pdftoppm)
  poppler-utils
  # function results of saved workbooks checked by another program (ssconvert --recalc), and
  # workbooks another spreadsheet program wrote (LibreOffice without its windows, converting)
  gnumeric libreoffice-calc-nogui
  libxml2-dev libxml2-utils libxlsxwriter-dev
  # the peak memory of a whole program beside another's (scripts/bench-peers.sh)
  time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
