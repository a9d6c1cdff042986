#!/usr/bin/env bash
# Load and save of a five-year data file against Python's json module on the same file.
# Goal: each of ours under a third of Python's.
set -euo pipefail
build_dir="${PLOMVEX_BUILD_DIR:-$(dirname "$0")/../build}"
file="$(mktemp -d)/tracking.json"
"$build_dir/bin/plomvex-bench" datafile --keep "$file"
/usr/bin/python3 - "$file" <<'PY'
import json, os, statistics, sys, time
path = sys.argv[1]
loads, saves = [], []
for _ in range(5):
    start = time.perf_counter()
    with open(path, "rb") as f:
        data = json.loads(f.read())
    loads.append(time.perf_counter() - start)
for _ in range(5):
    start = time.perf_counter()
    text = json.dumps(data, separators=(",", ":")).encode()
    with open(path + ".tmp", "wb") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(path + ".tmp", path + ".py")
    saves.append(time.perf_counter() - start)
print("python_load_ms=%.1f python_save_ms=%.1f" % (statistics.median(loads) * 1000, statistics.median(saves) * 1000))
PY
rm -rf "$(dirname "$file")"
