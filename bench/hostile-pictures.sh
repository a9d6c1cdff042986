#!/usr/bin/env bash
# Reads a corpus of hostile and unusual picture files (bench/hostile-pictures.py makes it)
# through the program's own path, each as a wallpaper import and as a capture card, with
# a stop timed halfway through every read that lasts longer than 100 ms.
# Prints plomvex-bench's line for each file, then a summary by class of file: how many,
# the worst wall time, the worst rise of the program's resident peak while reading a card
# and while importing a wallpaper (which keeps a picture of up to the screen's size), the
# worst reader peak, the slowest stop, and the cards' verdicts. Fails when the bench process died, when a
# file took 3.5 s or more, when a card's read raised the resident peak by more than
# 30 MB over the picture it kept, or when a stop took 100 ms or more.
# Usage: bench/hostile-pictures.sh [build-dir] [corpus-folder]
#   corpus-folder: made there when missing, kept; a temporary one by default.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${1:-build}" && pwd)"
bench="$build_dir/bin/plomvex-bench"
[ -x "$bench" ] || { echo "no plomvex-bench in $build_dir/bin (build first)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
corpus="${2:-$work/corpus}"
[ -d "$corpus" ] || python3 bench/hostile-pictures.py "$corpus"

mapfile -t files < <(find "$corpus" -mindepth 1 -maxdepth 1 | sort)
status=0
"$bench" images "${files[@]}" >"$work/out" 2>"$work/err" || status=$?
cat "$work/out"
if [ "$status" -ge 128 ]; then
  echo "plomvex-bench died (signal $((status - 128)))" >&2
  tail -20 "$work/err" >&2
fi

python3 - "$work/out" <<'EOF'
import re
import sys
from collections import OrderedDict

classes = OrderedDict()
name = None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if not line.startswith("  ") and not line.startswith("resident_after_kb="):
        name = line
        kind = name.split("-")[0]
        entry = classes.setdefault(kind, {"count": 0, "ms": 0.0, "wallpaper": 0, "card": 0, "reader": 0, "stop": None,
                                          "verdicts": {}})
        entry["count"] += 1
        continue
    match = re.match(r"  (wallpaper|card): +(.*) \| ([\d.]+) ms \| rss_peak_rise=(-?\d+) kB \| reader_peak=(\d+) kB", line)
    if match:
        role, verdict, ms, rise, reader = match.groups()
        entry["ms"] = max(entry["ms"], float(ms))
        entry[role] = max(entry[role], int(rise))
        entry["reader"] = max(entry["reader"], int(reader))
        if role == "card":
            short = verdict.replace("refused: ", "")
            entry["verdicts"][short] = entry["verdicts"].get(short, 0) + 1
        continue
    match = re.match(r"  stop: +returned ([\d.]+) ms", line)
    if match:
        entry["stop"] = max(entry["stop"] or 0.0, float(match.group(1)))

print()
print("%-12s %5s %9s %11s %11s %12s %9s  %s" % ("class", "files", "worst ms", "card rise", "import rise",
                                                "reader peak", "stop ms", "card verdicts"))
for kind, e in classes.items():
    verdicts = ", ".join("%s %d" % (v, n) for v, n in sorted(e["verdicts"].items(), key=lambda x: -x[1]))
    stop = "-" if e["stop"] is None else "%.1f" % e["stop"]
    print("%-12s %5d %9.1f %8.1f MB %8.1f MB %9.1f MB %9s  %s" % (kind, e["count"], e["ms"], e["card"] / 1024,
                                                                 e["wallpaper"] / 1024, e["reader"] / 1024, stop,
                                                                 verdicts))
print("%-12s %5d" % ("all", sum(e["count"] for e in classes.values())))
EOF
exit "$status"
