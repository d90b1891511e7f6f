#!/usr/bin/env bash
# Whole-process benchmark: ZORVEL against GNU enscript, GNU a2ps and cp on a
# corpus made of this machine's own C headers, against the I/O floor of its
# jobs (read the source twice, write the job: three cats), -Q over 10,000
# files of 1 KB against cat, and -Cutf8 over a UTF-8 corpus of the headers'
# size with one letter in twenty beyond ASCII against the headers. Prints a
# markdown table of medians, throughput, peak memory and the ratios the README
# quotes.
#
#   bench/run.sh [--with-1g] [--runs N]
#
# --with-1g   also a 1 GB input: zorvel, cp and the I/O floor, enscript once
#             (it takes about 20 s), to show speed and memory at that size.
# --runs N    timed runs per command after one warm-up (default 5; a2ps 3; the
#             two rows of 10,000 small files at least 21).
#
# The corpus and every output go to $ZORVEL_BENCH_DIR (default
# /tmp/zorvel-bench), never into the work tree. ZORVEL_BIN names a zorvel
# binary to time; without it the script builds one (Release) there. Missing
# tools (enscript, a2ps, hyperfine, GNU time) are installed from Debian's
# packages, which needs root. This takes a few minutes: it is not part of
# the test suite.
set -euo pipefail

with_1g=0
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --with-1g) with_1g=1 ;;
    --runs) runs="$2"; shift ;;
    *) echo "usage: bench/run.sh [--with-1g] [--runs N]" >&2; exit 2 ;;
  esac
  shift
done

# Every program runs in the C locale on Letter paper, whatever this machine is
# set to: zorvel then prints in its raw character set (the -Cutf8 rows ask
# for UTF-8), as the README's table says.
export LC_ALL=C PAPERSIZE=letter

repo=$(cd "$(dirname "$0")/.." && pwd)
work=${ZORVEL_BENCH_DIR:-/tmp/zorvel-bench}
mkdir -p "$work"
cd "$work"

# ---------------------------------------------------------------- tools

missing=()
command -v enscript >/dev/null || missing+=(enscript)
command -v a2ps >/dev/null || missing+=(a2ps)
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [ -n "${ZORVEL_BIN:-}" ]; then
  zorvel=$ZORVEL_BIN
else
  echo "building zorvel" >&2
  cmake -S "$repo" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DZORVEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$work/build" -j2 --target zorvel >/dev/null
  zorvel=$work/build/zorvel
fi

# ---------------------------------------------------------------- corpus

if [ ! -s headers.txt ]; then
  echo "making the corpus" >&2
  find /usr/include -name '*.h' -type f | sort | xargs cat > headers.txt
fi
[ -s headers-1m.txt ] || head -c 1000000 headers.txt > headers-1m.txt
[ -s headers-20m.txt ] || head -c 20000000 headers.txt > headers-20m.txt
if [ $with_1g = 1 ] && [ ! -s headers-1g.txt ]; then
  while [ "$(stat -c %s headers-1g.txt 2>/dev/null || echo 0)" -lt 1000000000 ]; do
    cat headers.txt >> headers-1g.txt
  done
  truncate -s 1000000000 headers-1g.txt
fi
# The same size of UTF-8 text: one letter in twenty of the headers replaced by
# a letter beyond ASCII (Western, Central European and Turkish letters, two
# bytes each), cut to the size of headers.txt.
if [ ! -s utf8.txt ]; then
  echo "making the UTF-8 corpus" >&2
  python3 - headers.txt utf8.txt <<'PYTHON'
import random, sys
random.seed(15)
data = open(sys.argv[1], 'rb').read()
letters = [c.encode() for c in "éèêëàâäçñöüßøåæœłśźżąęčřšžďťňůőűİğş"]
ascii_letters = set(b'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ')
out = bytearray()
for b in data:
    if b in ascii_letters and random.random() < 0.05:
        out += random.choice(letters)
    else:
        out.append(b)
    if len(out) >= len(data):
        break
# Cut at a character's start, to the size of the headers.
end = len(data)
while 0 < end < len(out) and (out[end] & 0xC0) == 0x80:
    end -= 1
out = out[:end] + b'x' * (len(data) - end)
open(sys.argv[2], 'wb').write(bytes(out))
PYTHON
fi
if [ ! -d small ]; then
  mkdir small
  head -c 10240000 headers.txt | (cd small && split -b 1024 -a 5 -d --additional-suffix=.txt - f)
fi

# ---------------------------------------------------------------- timing

# median_seconds NAME RUNS COMMAND: the median wall time of COMMAND (split
# into words as a shell would, but run without one), after one warm-up; the
# output file is removed before each run, so that appended outputs never grow,
# and what earlier runs wrote is flushed to disk first, so that no run pays
# for the write-back of another's gigabytes.
median_seconds() {
  local name=$1 n=$2 command=$3
  hyperfine --shell=none --style none --warmup 1 --runs "$n" \
    --prepare "sh -c 'rm -f out-$name; sync'" \
    --export-csv "time-$name.csv" "$command" >/dev/null 2>&1
  awk -F, 'NR == 2 { print $4 }' "time-$name.csv"
}

# peak_kib COMMAND [RUNS]: the peak resident memory of a run, in KiB: the
# median of RUNS runs (default 5), as the two threads of a large job hold a
# few more or fewer blocks from run to run.
peak_kib() {
  local i runs=${2:-5}
  for ((i = 0; i < runs; i++)); do
    rm -f out-peak
    /usr/bin/time -f '%M' -o peak.txt sh -c "exec $1" >/dev/null 2>&1
    tail -n 1 peak.txt
  done | sort -n | sed -n "$(((runs + 1) / 2))p"
}

rows=()
declare -A seconds peak

# measure KEY INPUT PROGRAM RUNS COMMAND (with OUT standing for the output file)
measure() {
  local key=$1 input=$2 program=$3 n=$4 command=$5
  local for_time=${command//OUT/out-$key}
  local for_peak=${command//OUT/out-peak}
  echo "timing $program on $input" >&2
  seconds[$key]=$(median_seconds "$key" "$n" "$for_time")
  peak[$key]=$(peak_kib "$for_peak" "$((n < 5 ? n : 5))")
  rows+=("$key|$input|$program")
}

# The I/O floor of a job: what a job cannot avoid, reading the source twice
# (the page total in the prolog needs a pass before the body) and writing the
# job, done by cat, on the job zorvel writes for that input.
measure_floor() {
  local input=$1 n=$2
  rm -f "job-$input.ps"
  "$zorvel" "-Djob-$input.ps" "$input"
  measure "floor-$input" "$input" "I/O floor (3 × cat)" "$n" \
    "sh -c 'cat $input >/dev/null; cat $input >/dev/null; cat job-$input.ps > OUT'"
}

inputs=(headers-1m.txt headers-20m.txt headers.txt)
[ $with_1g = 1 ] && inputs+=(headers-1g.txt)
for input in "${inputs[@]}"; do
  n=$runs
  [ "$input" = headers-1m.txt ] && n=$((runs * 4))  # a few milliseconds each
  measure "zorvel-$input" "$input" zorvel "$n" "$zorvel -DOUT $input"
  measure "cp-$input" "$input" cp "$n" "cp $input OUT"
  if [ "$input" = headers.txt ] || [ "$input" = headers-1g.txt ]; then
    measure_floor "$input" "$n"
  fi
  if [ "$input" = headers-1g.txt ]; then
    measure "enscript-$input" "$input" enscript 1 "enscript -q -p OUT $input"
  else
    measure "enscript-$input" "$input" enscript "$n" "enscript -q -p OUT $input"
    measure "a2ps-$input" "$input" a2ps $((runs < 3 ? runs : 3)) "a2ps -q -o OUT $input"
  fi
done
# Text beyond ASCII: the headers and the UTF-8 corpus of the same size, read as
# UTF-8.
measure "zorvel-ascii-utf8" "headers.txt" "zorvel -Cutf8" "$runs" "$zorvel -Cutf8 -DOUT headers.txt"
measure "zorvel-utf8" "utf8.txt" "zorvel -Cutf8" "$runs" "$zorvel -Cutf8 -DOUT utf8.txt"
# zorvel expands the wildcard itself; cat is given the shell's expansion.
# Runs of a tenth of a second move by a third from one to the next on a
# shared machine: these two take at least 21 runs each.
small_runs=$((runs > 21 ? runs : 21))
measure "zorvel-q" "10,000 × 1 KB" "zorvel -Q" "$small_runs" "$zorvel -Q -DOUT 'small/*.txt'"
measure "cat-q" "10,000 × 1 KB" "cat" "$small_runs" "sh -c 'cat small/*.txt > OUT'"

# The targets' ratios once more, from alternating pairs: a shared machine
# drifts between two series of runs, and moves their medians apart; within a
# pair, run one right after the other, the drift falls on both alike.
declare -A paired
# paired_ratio KEY PAIRS COMMAND_A COMMAND_B (OUT standing for the output file):
# the median over PAIRS pairs of A's wall time over B's, each command run
# after the outputs are removed and flushed, as hyperfine runs them.
paired_ratio() {
  local key=$1 n=$2 a=${3//OUT/out-pair-a} b=${4//OUT/out-pair-b}
  echo "timing $key in alternating pairs" >&2
  paired[$key]=$(
    for ((i = 0; i < n; i++)); do
      rm -f out-pair-a out-pair-b; sync
      s1=$EPOCHREALTIME; eval "$a" >/dev/null 2>&1; e1=$EPOCHREALTIME
      rm -f out-pair-a out-pair-b; sync
      s2=$EPOCHREALTIME; eval "$b" >/dev/null 2>&1; e2=$EPOCHREALTIME
      echo "$s1 $e1 $s2 $e2"
    done | awk '{ print ($2 - $1) / ($4 - $3) }' | sort -g |
      awk '{ r[NR] = $1 } END { printf "%.3f", r[int((NR + 1) / 2)] }')
  rm -f out-pair-a out-pair-b
}
floor_of() { echo "sh -c 'cat $1 >/dev/null; cat $1 >/dev/null; cat job-$1.ps > OUT'"; }
paired_ratio floor-headers.txt $((runs * 3)) "$zorvel -DOUT headers.txt" "$(floor_of headers.txt)"
[ $with_1g = 1 ] && paired_ratio floor-headers-1g.txt "$runs" "$zorvel -DOUT headers-1g.txt" \
  "$(floor_of headers-1g.txt)"
paired_ratio q "$small_runs" "$zorvel -Q -DOUT 'small/*.txt'" "sh -c 'cat small/*.txt > OUT'"

# ---------------------------------------------------------------- table

bytes_of() {
  case "$1" in
    "10,000 × 1 KB") echo 10240000 ;;
    *) stat -c %s "$1" ;;
  esac
}

echo
echo "| input | program | median s | MB/s | peak MB | time ÷ zorvel's |"
echo "|---|---|---:|---:|---:|---:|"
for row in "${rows[@]}"; do
  IFS='|' read -r key input program <<<"$row"
  base=zorvel-$input
  [ "$input" = "10,000 × 1 KB" ] && base=zorvel-q
  [ "$input" = utf8.txt ] && base=zorvel-ascii-utf8
  awk -v s="${seconds[$key]}" -v b="$(bytes_of "$input")" -v k="${peak[$key]}" \
      -v z="${seconds[$base]}" -v input="$input" -v program="$program" 'BEGIN {
    rate = s > 0 ? sprintf("%.0f", b / s / 1e6) : "-"
    printf "| %s | %s | %.4f | %s | %.1f | %.2f |\n", input, program, s, rate, k / 1024, s / z
  }'
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# row TEXT RATIO TEST: a target's row; TEST an awk condition on r.
row() { echo "| $1 | $2 | $(awk -v r="$2" "BEGIN { print ($3) ? \"yes\" : \"no\" }") |"; }

echo
echo "| target | measured | met |"
echo "|---|---:|---|"
sizes=(headers.txt)
[ $with_1g = 1 ] && sizes+=(headers-1g.txt)
for big in "${sizes[@]}"; do
  size="104 MB"
  [ "$big" = headers-1g.txt ] && size="1 GB"
  row "zorvel ÷ I/O floor (read twice, write the job), $size (at most 1.25)" \
    "$(ratio "${seconds[zorvel-$big]}" "${seconds[floor-$big]}")" "r <= 1.25"
  row "the same, median of alternating pairs (at most 1.25)" "${paired[floor-$big]}" "r <= 1.25"
  if [ "$big" = headers.txt ]; then
    row "zorvel ÷ enscript, $size (at most 1/15 = 0.067)" \
      "$(ratio "${seconds[zorvel-$big]}" "${seconds[enscript-$big]}")" "r <= 1 / 15"
  else
    echo "| zorvel ÷ enscript, $size | $(ratio "${seconds[zorvel-$big]}" "${seconds[enscript-$big]}") | |"
  fi
  row "zorvel peak ÷ enscript peak, $size (at most 1)" \
    "$(ratio "${peak[zorvel-$big]}" "${peak[enscript-$big]}")" "r <= 1"
done
echo "| zorvel ÷ cp, 104 MB | $(ratio "${seconds[zorvel-headers.txt]}" "${seconds[cp-headers.txt]}") | |"
peaks=()
for input in "${inputs[@]}"; do peaks+=("${peak[zorvel-$input]}"); done
r=$(printf '%s\n' "${peaks[@]}" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f", hi / lo }')
largest="104 MB"
[ $with_1g = 1 ] && largest="1 GB"
row "zorvel peak memory, largest ÷ smallest input, 1 MB to $largest (at most 1.10)" "$r" "r <= 1.10"

r=$(ratio "${seconds[zorvel-ascii-utf8]}" "${seconds[zorvel-utf8]}")
echo "| zorvel -Cutf8 throughput, 5% letters beyond ASCII ÷ ASCII, 104 MB (at least 0.5) | $r | $(awk -v r="$r" 'BEGIN { print (r >= 0.5) ? "yes" : "no" }') |"
r=$(ratio "${peak[zorvel-utf8]}" "${peak[zorvel-ascii-utf8]}")
echo "| zorvel -Cutf8 peak memory, UTF-8 ÷ ASCII, 104 MB (at most 1.10) | $r | $(awk -v r="$r" 'BEGIN { print (r <= 1.10) ? "yes" : "no" }') |"
r=$(ratio "${seconds[zorvel-q]}" "${seconds[cat-q]}")
echo "| zorvel -Q ÷ cat, 10,000 × 1 KB (under 2) | $r | $(awk -v r="$r" 'BEGIN { print (r < 2) ? "yes" : "no" }') |"
row "the same, median of alternating pairs (under 2)" "${paired[q]}" "r < 2"
