#!/bin/sh
# Regenerates docs/sample-page.png and docs/a4-page.png, the first page of
# examples/sample.txt as ZORVEL prints it on Letter and on A4 paper, and
# docs/charset-page.png, the page of examples/charsets.txt (UTF-8: accented
# text and box-drawn tables) on Letter, rendered by Ghostscript. Builds nothing: give it the built program (default
# build/zorvel). The settings that reach the title block are fixed (file date,
# login name, time zone, paper size and the directory the file is printed
# from), so the pictures change only when the printed page does.
#
#   sh docs/make-sample-page.sh [path/to/zorvel]
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$repo/build/zorvel}")
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 1; }
command -v gs >/dev/null || { echo "gs (Ghostscript) is not installed" >&2; exit 1; }

# The title block shows the full path, so the file is printed from a fixed
# place: C:\TMP\ZORVEL\EXAMPLES\SAMPLE.TXT.
work=/tmp/zorvel
mkdir "$work" || { echo "$work is in the way; move it and try again" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
mkdir "$work/examples"
for example in sample.txt charsets.txt; do
  cp "$repo/examples/$example" "$work/examples/$example"
  TZ=UTC0 touch -d '2026-01-15 09:30:00' "$work/examples/$example"
done

# One page per paper size: the program and Ghostscript both take the paper
# from PAPERSIZE.
for paper in letter a4; do
  case $paper in
    letter) picture=sample-page.png ;;
    a4) picture=a4-page.png ;;
  esac
  (cd "$work" && env -u ZVLCMD -u ZVLTITLE -u PAPERCONF PAPERSIZE=$paper TZ=UTC0 LOGNAME=ann \
      "$program" -D- examples/sample.txt) >"$work/sample.ps"
  gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=png16m -r96 \
     -sPAPERSIZE=$paper -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
     -sOutputFile="$repo/docs/$picture" "$work/sample.ps"
  echo "wrote $repo/docs/$picture"
done

# The character sets on Letter, read as UTF-8 whatever the locale.
(cd "$work" && env -u ZVLCMD -u ZVLTITLE -u PAPERCONF PAPERSIZE=letter TZ=UTC0 LOGNAME=ann \
    "$program" -Cutf8 -D- examples/charsets.txt) >"$work/charsets.ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=png16m -r96 \
   -sPAPERSIZE=letter -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
   -sOutputFile="$repo/docs/charset-page.png" "$work/charsets.ps"
echo "wrote $repo/docs/charset-page.png"
