#!/usr/bin/env bash
# Builds the Debian package in a temporary build directory of its own (so the
# build under test is left alone) and inspects it without installing it: its
# control fields and file list, then its files unpacked into a temporary
# folder, where the program runs and the manual page is compared; lintian
# checks it when it is there. Nothing on the system is installed or removed.
# Usage: package_test.sh SOURCE_DIR [CMAKE [CPACK]]
# Exits 77 (skipped) on a system without dpkg-deb.
set -euo pipefail

source_dir=$1
cmake=${2:-cmake}
cpack=${3:-cpack}

skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

# What the package manager knows of zorvel, which this test must not change.
package_status() {
  if command -v dpkg-query >/dev/null; then dpkg-query -W -f='${Status}' zorvel 2>/dev/null || true; fi
}
status_before=$(package_status)

log=$work/build.log
build=$work/build
if ! { "$cmake" -S "$source_dir" -B "$build" -DZORVEL_BUILD_TESTS=OFF &&
       "$cmake" --build "$build" -j2 &&
       (cd "$build" && "$cpack" -G DEB); } >"$log" 2>&1; then
  cat "$log" >&2
  fail "the package did not build"
fi

debs=("$build"/zorvel_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
[[ $(basename "$deb") == zorvel_2.2.0_*.deb ]] || fail "package file name $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == zorvel ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == 2.2.0 ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
for field in Maintainer Description Section Depends; do
  [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "control field $field is empty"
done
# The program prints through the CUPS client library.
[[ $(dpkg-deb -f "$deb" Depends) == *libcups2* ]] || fail "Depends does not name libcups2"
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/zorvel ./usr/share/man/man1/zorvel.1; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
grep -q '^-rwxr-xr-x .* \./usr/bin/zorvel$' <<<"$contents" || fail "usr/bin/zorvel is not 0755"

# The package's files, unpacked where nothing else looks.
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
zorvel=$root/usr/bin/zorvel
[[ $("$zorvel" --version) == $'ZORVEL version 2.2\r' ]] || fail "packaged zorvel --version"
printf 'hello\n' >"$work/notes.txt"
(cd "$work" && "$zorvel" -D- notes.txt >job.ps) || fail "packaged zorvel printing a file"
[[ $(head -c 16 "$work/job.ps") == $'%!PS-Adobe-3.0\r' ]] || fail "job does not begin as PostScript"
[[ $(tail -c 1 "$work/job.ps" | od -An -tx1 | tr -d ' \n') == 04 ]] || fail "job does not end in 0x04"
grep -q '^(hello) show' "$work/job.ps" || fail "the text is not in the job"
cmp -s "$root/usr/share/man/man1/zorvel.1" "$source_dir/docs/zorvel.1" || fail "packaged manual page"

# lintian's errors fail the test, but for three the project has not settled:
# it states no licence and keeps no changelog yet, and its manual page is
# installed uncompressed, as `cmake --install` installs it.
if command -v lintian >/dev/null; then
  if ! lintian --fail-on error \
      --suppress-tags no-copyright-file,no-changelog,uncompressed-manual-page \
      "$deb" >"$log" 2>&1; then
    cat "$log" >&2
    fail "lintian"
  fi
fi

[[ $(package_status) == "$status_before" ]] || fail "the package manager's state changed"
echo "package zorvel 2.2.0 built and inspected without installing it"
