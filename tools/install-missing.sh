#!/usr/bin/env bash
# Installs those of the Debian packages named as arguments that are not
# installed yet: `apt-get update` once, then `apt-get install -y`. Nothing is
# done when every package is there, or on a system without dpkg (there the
# build reports what it cannot find). Installing needs root, or sudo.
#
#   bash tools/install-missing.sh libcups2-dev ghostscript ...
set -euo pipefail

command -v dpkg-query >/dev/null 2>&1 || exit 0

missing=()
for package in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]})) || exit 0

if (($(id -u) == 0)); then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These Debian packages are needed and missing: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing the missing Debian packages: ${missing[*]}" >&2
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
