#!/usr/bin/env bash
# Builds the Debian package in a temporary build directory of its own (so the
# build under test is left alone), installs it with dpkg, runs the installed
# program, reads its manual page and removes the package again.
# Usage: package_test.sh SOURCE_DIR [CMAKE [CPACK]]
# Exits 77 (skipped) unless run as root on a system with dpkg.
set -euo pipefail

source_dir=$1
cmake=${2:-cmake}
cpack=${3:-cpack}

skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "dpkg -i needs root"
command -v dpkg >/dev/null && command -v dpkg-deb >/dev/null || skip "dpkg is not installed"

# One package operation at a time, also across build directories running
# their tests at once: they all install the same package.
lock=${TMPDIR:-/tmp}/zorvel-package-test.lock
if command -v flock >/dev/null; then
  exec 9>"$lock"
  flock 9
fi

package_status() { dpkg-query -W -f='${Status}' zorvel 2>/dev/null || true; }
case "$(package_status)" in
  "" | *" not-installed") ;;
  *) skip "a zorvel package is already on this system; it is not replaced" ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-package-XXXXXX")
installed=0
cleanup() {
  if ((installed)); then dpkg -r zorvel >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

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
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/zorvel ./usr/share/man/man1/zorvel.1; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done

dpkg -i "$deb" >"$log" 2>&1 || { cat "$log" >&2; fail "dpkg -i"; }
installed=1
[[ $(package_status) == "install ok installed" ]] || fail "status after dpkg -i: $(package_status)"

[[ $(/usr/bin/zorvel --version) == $'ZORVEL version 2.2\r' ]] || fail "installed zorvel --version"
printf 'hello\n' >"$work/notes.txt"
(cd "$work" && /usr/bin/zorvel -D- notes.txt >job.ps) || fail "installed zorvel printing a file"
[[ $(head -c 16 "$work/job.ps") == $'%!PS-Adobe-3.0\r' ]] || fail "job does not begin as PostScript"
[[ $(tail -c 1 "$work/job.ps" | od -An -tx1 | tr -d ' \n') == 04 ]] || fail "job does not end in 0x04"
grep -q '^(hello) show' "$work/job.ps" || fail "the text is not in the job"

cmp -s /usr/share/man/man1/zorvel.1 "$source_dir/docs/zorvel.1" || fail "installed manual page"
if command -v man >/dev/null; then
  [[ $(man -w zorvel) == /usr/share/man/man1/zorvel.1* ]] || fail "man -w zorvel: $(man -w zorvel)"
fi

dpkg -r zorvel >"$log" 2>&1 || { cat "$log" >&2; fail "dpkg -r"; }
installed=0
case "$(package_status)" in
  "" | *" not-installed") ;;
  *) fail "status after dpkg -r: $(package_status)" ;;
esac
for path in /usr/bin/zorvel /usr/share/man/man1/zorvel.1; do
  [[ ! -e $path ]] || fail "$path is left after dpkg -r"
done
echo "package zorvel 2.2.0 built, installed and removed cleanly"
