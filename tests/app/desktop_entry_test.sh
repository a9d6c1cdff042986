#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate with nothing to say, and
# scripts/install-desktop-entry installs it and the icon for the user so that both
# resolve: the entry starts the given program (whatever its path), and the icon the entry
# and the notifications name ("plomvex") is in the user's hicolor theme.
set -euo pipefail
root="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

out="$(desktop-file-validate "$root/src/app/plomvex.desktop" 2>&1)" || fail "invalid entry: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
program="$home/a dir/it's \"odd\" \$HOME \\ \`x\`/plomvex"
mkdir -p "$(dirname "$program")" && printf '#!/bin/sh\n' >"$program" && chmod +x "$program"
XDG_DATA_HOME="$home/data" "$root/scripts/install-desktop-entry" "$program" >"$home/log" 2>&1 \
  || fail "install failed: $(cat "$home/log")"
[ -z "$(cat "$home/log")" ] || fail "install said: $(cat "$home/log")"
entry="$home/data/applications/plomvex.desktop"
out="$(desktop-file-validate "$entry" 2>&1)" || fail "invalid installed entry: $out"
[ -z "$out" ] || fail "desktop-file-validate says of the installed entry: $out"
grep -qx 'Exec="'"$home"'/a dir/it'"'"'s \\\\"odd\\\\" \\\\$HOME \\\\\\\\ \\\\`x\\\\`/plomvex"' "$entry" \
  || fail "Exec does not quote the program: $(grep '^Exec=' "$entry")"
grep -qx 'Categories=Office;ProjectManagement;' "$entry" || fail "not one main category"
icon="$(sed -n 's/^Icon=//p' "$entry")"
[ "$icon" = plomvex ] || fail "icon name $icon"
cmp -s "$root/src/app/plomvex.svg" "$home/data/icons/hicolor/scalable/apps/$icon.svg" || fail "icon not installed"

# Again: nothing changes, nothing is said.
before="$(stat -c %Y "$entry")"
sleep 1
XDG_DATA_HOME="$home/data" "$root/scripts/install-desktop-entry" "$program" >"$home/log" 2>&1
[ -z "$(cat "$home/log")" ] || fail "second install said: $(cat "$home/log")"
[ "$(stat -c %Y "$entry")" = "$before" ] || fail "second install rewrote the entry"

# A percent sign in the path is written %% (a single one would be read as a field code).
program="$home/50%off/plomvex"
mkdir -p "$(dirname "$program")" && printf '#!/bin/sh\n' >"$program" && chmod +x "$program"
XDG_DATA_HOME="$home/data" "$root/scripts/install-desktop-entry" "$program" >"$home/log" 2>&1 \
  || fail "install with a percent sign failed: $(cat "$home/log")"
out="$(desktop-file-validate "$entry" 2>&1)" || fail "invalid entry for a percent sign: $out"
[ -z "$out" ] || fail "desktop-file-validate says of a percent sign: $out"
grep -qx 'Exec="'"$home"'/50%%off/plomvex"' "$entry" || fail "percent not escaped: $(grep '^Exec=' "$entry")"

# No program built there: refused with a reason, the installed entry left as it was.
XDG_DATA_HOME="$home/data" "$root/scripts/install-desktop-entry" "$home/nowhere/plomvex" >"$home/log" 2>&1 \
  && fail "installed an entry for a program that does not exist"
grep -q "is not built" "$home/log" || fail "no reason given: $(cat "$home/log")"
grep -qx 'Exec="'"$home"'/50%%off/plomvex"' "$entry" || fail "the refused install changed the entry"

# A newline cannot be written in an entry: refused, not a broken file.
program="$home/two
lines/plomvex"
mkdir -p "$(dirname "$program")" && printf '#!/bin/sh\n' >"$program" && chmod +x "$program"
XDG_DATA_HOME="$home/data" "$root/scripts/install-desktop-entry" "$program" >"$home/log" 2>&1 \
  && fail "installed an entry for a path with a newline"
grep -q "control character" "$home/log" || fail "no reason for the newline: $(cat "$home/log")"
echo "ok"
