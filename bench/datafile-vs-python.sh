#!/usr/bin/env bash
# Load and save of a five-year data file against Python's json module on the same file.
# Goal: each of ours under a quarter of Python's.
set -euo pipefail
build_dir="${PLOMVEX_BUILD_DIR:-$(dirname "$0")/../build}"
file="$(mktemp -d)/tracking.json"
ours="$("$build_dir/bin/plomvex-bench" datafile --keep "$file")"
echo "$ours"
/usr/bin/python3 - "$file" "$ours" <<'PY'
import json, os, re, statistics, sys, time
path = sys.argv[1]
ours = dict(re.findall(r"(\w+)=([0-9.]+)", sys.argv[2]))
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
python_load, python_save = statistics.median(loads) * 1000, statistics.median(saves) * 1000
print("python_load_ms=%.1f python_save_ms=%.1f" % (python_load, python_save))
load_share, save_share = float(ours["load_ms"]) / python_load, float(ours["save_ms"]) / python_save
print("load %.2f and save %.2f of Python's" % (load_share, save_share))
sys.exit(0 if load_share < 0.25 and save_share < 0.25 else 1)
PY
rm -rf "$(dirname "$file")"
