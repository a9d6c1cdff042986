#!/usr/bin/env bash
# The install rules lay the program out as a Linux program under any prefix: the program
# in bin/, its helpers and modules in libexec/plomvex, its shared files in share/plomvex,
# the desktop entry, the icon and the AppStream metainfo where desktops and software
# centres read them, each of those two validating clean; the installed program runs from
# there. The Debian package made from the same rules holds the same files and names the
# libraries they link, helpers and modules included.
set -euo pipefail
root="$1"
build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/tree" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
  || fail "install failed: $(cat "$work/install.log")"
tree="$work/tree/usr"
(cd "$tree" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"

for program in bin/plomvex libexec/plomvex/plomvex-focus-host libexec/plomvex/plomvex-player-script; do
  [ -x "$tree/$program" ] || fail "$program is not an installed program"
done
for file in libexec/plomvex/plomvex-vision.so libexec/plomvex/plomvex-text.so \
    share/doc/plomvex/copyright share/doc/plomvex/changelog.gz share/man/man1/plomvex.1.gz \
    share/applications/plomvex.desktop share/icons/hicolor/scalable/apps/plomvex.svg \
    share/metainfo/com.plomvex.plomvex.metainfo.xml share/plomvex/BrowserBlocker/manifest.json; do
  grep -qx "$file" "$work/installed" || fail "$file is not installed"
done
# Nothing lands outside the program's own places and the desktop's.
outside="$(grep -Ev '^(bin/plomvex|libexec/plomvex/[^/]+|share/plomvex/.+|share/applications/plomvex\.desktop|share/icons/hicolor/scalable/apps/plomvex\.svg|share/metainfo/com\.plomvex\.plomvex\.metainfo\.xml|share/doc/plomvex/(copyright|changelog\.gz)|share/man/man1/plomvex\.1\.gz)$' \
  "$work/installed" || true)"
[ -z "$outside" ] || fail "installed outside the program's places: $outside"

out="$(desktop-file-validate "$tree/share/applications/plomvex.desktop" 2>&1)" || fail "invalid entry: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
metainfo="$tree/share/metainfo/com.plomvex.plomvex.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/validate.log" 2>&1 \
  || fail "appstreamcli: $(cat "$work/validate.log")"
grep -q '^I:\|^W:\|^E:' "$work/validate.log" && fail "appstreamcli says: $(cat "$work/validate.log")"
grep -q '<launchable type="desktop-id">plomvex.desktop</launchable>' "$metainfo" \
  || fail "the metainfo does not launch the installed entry"

# The installed program runs from its prefix and is the version the metainfo lists.
version="$(env -u DISPLAY "$tree/bin/plomvex" --version)" || fail "the installed program did not run"
[[ "$version" =~ ^PLOMVEX\ ([0-9.]+)$ ]] || fail "version line: $version"
grep -q "<release version=\"${BASH_REMATCH[1]}\"" "$metainfo" || fail "the metainfo lists no release ${BASH_REMATCH[1]}"

# The package: the same files under /usr, and the libraries of every ELF file in it.
(cd "$build" && cpack -B "$work/package") >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
deb="$(find "$work/package" -maxdepth 1 -name 'plomvex_*.deb')"
[ -n "$deb" ] || fail "no package plomvex_*.deb: $(cat "$work/cpack.log")"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort >"$work/packaged"
cmp -s "$work/installed" "$work/packaged" || fail "the package differs from the install: $(diff "$work/installed" "$work/packaged")"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libtesseract5 libopencv-core406 libc6; do
  [[ "$depends" == *"$library "* ]] || fail "the package does not depend on $library: $depends"
done
# Reminders need a notification server, and on a bare window manager the only one ever
# there is one the session bus starts on demand: such a server is the first choice.
recommends="$(dpkg-deb -f "$deb" Recommends)"
servers="$(tr ',' '\n' <<<"$recommends" | grep 'notification-daemon' || true)"
first="$(sed 's/|.*//; s/ //g' <<<"$servers")"
[[ " dunst mako-notifier xfce4-notifyd " == *" $first "* ]] \
  || fail "the recommended notification server is not one the bus starts: $recommends"
# The manual page is the program's --help: its environment variables and its files too,
# and none of the hooks only tests set.
manual="$(zcat "$tree/share/man/man1/plomvex.1.gz")"
grep -q 'PLOMVEX_LINK_PORT' <<<"$manual" || fail "the manual page does not name the environment variables"
grep -q '^\.SH FILES' <<<"$manual" || fail "the manual page has no FILES section"
! grep -q 'PLOMVEX_CAMERA_IMAGES\|PLOMVEX_KEYRING_CALL_BOUND_MS' <<<"$manual" \
  || fail "the manual page names a hook for tests"

# Lintian finds nothing to say, not even what it only mentions (a program built without
# Debian's hardening flags, a section Debian's strip removes).
lintian --fail-on error,warning,info --display-info "$deb" >"$work/lintian.log" 2>&1 \
  || fail "lintian says: $(cat "$work/lintian.log")"
echo "ok"
