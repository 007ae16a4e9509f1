#!/usr/bin/env bash
# Installs the packages on a fresh Debian 12 root, as a player installs them,
# and runs the programs there: orvandel-cli first alone (it must bring no GUI
# library), then orvandel, whose silent run must write exactly the bytes the
# host's orvandel-cli writes for the same settings.
#
# Usage: tests/package/install_test.sh PACKAGES_DIR BUILD_DIR
#   PACKAGES_DIR  holds orvandel_*.deb and orvandel-cli_*.deb (scripts/package)
#   BUILD_DIR     a build of this checkout for the host: its make_sample_game
#                 makes the games, its orvandel-cli the expected results
#
# Needs root (debootstrap, chroot, mount) and the Debian mirror the host's apt
# uses (ORVANDEL_DEBIAN_MIRROR overrides it). The bare root debootstrap makes
# and the packages apt downloads into it are kept in install-test/ of the
# project's cache (ORVANDEL_CACHE, default ~/.cache/orvandel): the root is only
# ever unpacked into a new folder, so every run starts from the same untouched
# system, and apt checks each kept package against the index it has just
# downloaded. A root older than 30 days is made afresh.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PACKAGES_DIR BUILD_DIR" >&2
  exit 2
fi
packages=$(realpath "$1")
build=$(realpath "$2")
suite=bookworm
arch=$(dpkg --print-architecture)
cache=${ORVANDEL_CACHE:-$HOME/.cache/orvandel}/install-test

fail() {
  echo "install test: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root, for debootstrap, chroot and mount"
command -v debootstrap >/dev/null || fail "debootstrap is missing"
cli_deb=$(echo "$packages"/orvandel-cli_*_"$arch".deb)
window_deb=$(echo "$packages"/orvandel_*_"$arch".deb)
if [ ! -f "$cli_deb" ] || [ ! -f "$window_deb" ]; then
  fail "no packages in $packages; run scripts/package"
fi
version=$(dpkg-deb -f "$cli_deb" Version)
host_cli=$build/src/cli/orvandel-cli
make_game=$build/tools/make_sample_game
if [ ! -x "$host_cli" ] || [ ! -x "$make_game" ]; then
  fail "no orvandel-cli or make_sample_game in $build"
fi

# The first mirror the host's apt takes the suite from, one-line or deb822.
host_mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" '$1 == "deb" {
        for (i = 2; i < NF; i++) if ($i !~ /^\[/ && $(i + 1) == suite) { print $i; exit }
      }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" -v RS= '{
        uris = ""; deb = 0; has = 0; enabled = 1
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          split(lines[i], w, /[ \t]+/)
          if (w[1] == "Types:") for (j = 2; j in w; j++) if (w[j] == "deb") deb = 1
          if (w[1] == "URIs:") uris = w[2]
          if (w[1] == "Suites:") for (j = 2; j in w; j++) if (w[j] == suite) has = 1
          if (w[1] == "Enabled:" && w[2] == "no") enabled = 0
        }
        if (deb && has && enabled && uris != "") { print uris; exit }
      }' "$file"
  done
}
mirror=${ORVANDEL_DEBIAN_MIRROR:-$(host_mirror | head -n 1)}
mirror=${mirror:-http://deb.debian.org/debian}

work=$(mktemp -d)
root=$work/root
cleanup() {
  if mountpoint -q "$root/proc" 2>/dev/null; then
    umount "$root/proc" || umount -l "$root/proc"
  fi
  # Never delete through a mount that is still there.
  if mountpoint -q "$root/proc" 2>/dev/null; then
    echo "install test: $root/proc is still mounted; $work is left behind" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
# Ended by a signal, the script still unmounts and removes the root.
trap 'exit 1' INT TERM HUP

started=$SECONDS
step() { printf '[%4ds] %s\n' $((SECONDS - started)) "$*"; }

# The root: unpacked from the cache, or made and then kept.
tarball=$cache/debian-$suite-minbase-$arch.tar.gz
mkdir -p "$root"
if [ -n "$(find "$tarball" -mtime -30 2>/dev/null)" ]; then
  step "unpacking the $suite root kept in $tarball"
  tar -xzpf "$tarball" --numeric-owner -C "$root"
else
  step "making a $suite root with debootstrap from $mirror"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
  mkdir -p "$cache"
  tar -czf "$tarball.$$" --numeric-owner -C "$root" .
  mv "$tarball.$$" "$tarball"
fi

echo "deb $mirror $suite main" >"$root/etc/apt/sources.list"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# Nothing a package brings starts a service on the host's behalf.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
if [ -d "$cache/apt-archives" ]; then
  cp "$cache"/apt-archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
fi
mkdir -p "$root/packages"
cp "$cli_deb" "$window_deb" "$root/packages/"
mount -t proc proc "$root/proc"

# Runs a shell command in the root, with a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/sh -c "$1"
}
installed() { in_root "dpkg-query -W -f='\${Status}' $1 2>/dev/null" | grep -q 'install ok installed'; }

step "apt-get install ./${cli_deb##*/} man-db"
in_root "apt-get -q update && apt-get -q install -y /packages/${cli_deb##*/} man-db" \
  >"$work/apt-cli.log" 2>&1 || { tail -n 30 "$work/apt-cli.log" >&2; fail "installing orvandel-cli failed"; }
for library in libqt6gui6 libqt6widgets6 libx11-6; do
  ! installed "$library" || fail "orvandel-cli brought $library along"
done

step "orvandel-cli --version"
got=$(in_root "orvandel-cli --version")
[ "$got" = "orvandel-cli $version" ] || fail "orvandel-cli --version printed '$got', not 'orvandel-cli $version'"

step "orvandel-cli show -g /root/cli-game"
mkdir "$root/root/cli-game"
"$make_game" "$root/root/cli-game/EU2.exe"
got=$(in_root "orvandel-cli show -g /root/cli-game")
want=$("$host_cli" show -g "$root/root/cli-game")
want=${want//"$root"/}
[ "$got" = "$want" ] || fail "orvandel-cli show printed:
$got
where the host's orvandel-cli printed:
$want"

step "man -w orvandel-cli"
got=$(in_root "man -w orvandel-cli")
[ "$got" = /usr/share/man/man1/orvandel-cli.1.gz ] || fail "man -w orvandel-cli found '$got'"

step "the bash completion of orvandel-cli"
completion=/usr/share/bash-completion/completions/orvandel-cli
[ -f "$root$completion" ] || fail "$completion is missing"
got=$(in_root "bash -c '. $completion && complete -p orvandel-cli'")
[ "$got" = "complete -F _orvandel_cli orvandel-cli" ] || fail "$completion registers '$got'"

step "apt-get install ./${window_deb##*/}"
in_root "apt-get -q install -y /packages/${window_deb##*/}" >"$work/apt-window.log" 2>&1 ||
  { tail -n 30 "$work/apt-window.log" >&2; fail "installing orvandel failed"; }
man_page=$(in_root "man -w orvandel")
[ "$man_page" = /usr/share/man/man1/orvandel.1.gz ] || fail "man -w orvandel found '$man_page'"

# A silent run with a backup present and default.ksr in the current folder:
# no message box waits, so the program must end by itself.
step "orvandel -s -g /root/window-game, offscreen"
game=$root/root/window-game
mkdir "$game" "$root/root/campaign"
"$make_game" "$game/EU2.exe"
cp "$game/EU2.exe" "$game/EU2.backup.exe"
# shellcheck disable=SC2016 # $0A is the settings file's hexadecimal, not the shell's
printf '%s\r\n' 'Campaign settings' 'AllowMerchants;infra;6' 'AllowArtillery;naval;300' \
  'AllowShipyard;naval' 'CancelStormEffect;trade;$0A' >"$root/root/campaign/default.ksr"
expected=$work/expected
mkdir "$expected"
cp "$game/EU2.exe" "$expected/EU2.exe"
"$host_cli" apply -g "$expected" "$root/root/campaign/default.ksr" >/dev/null
! cmp -s "$expected/EU2.exe" "$game/EU2.exe" || fail "the settings change nothing; the test proves nothing"
status=0
in_root "cd /root/campaign && QT_QPA_PLATFORM=offscreen timeout 120 orvandel -s -g /root/window-game" \
  >"$work/window.log" 2>&1 || status=$?
[ "$status" -ne 124 ] || { cat "$work/window.log" >&2; fail "orvandel -s did not end within 120 s (a message box waiting?)"; }
[ "$status" -eq 0 ] || { cat "$work/window.log" >&2; fail "orvandel -s ended with status $status"; }
cmp "$expected/EU2.exe" "$game/EU2.exe" || fail "orvandel -s wrote other bytes than orvandel-cli apply"
cmp "$game/EU2.backup.exe" "$expected/EU2.backup.exe" || fail "the backup changed"
files=$(find "$game" -mindepth 1 -printf '%f\n' | sort | paste -sd ' ')
[ "$files" = "EU2.backup.exe EU2.exe" ] || fail "the game folder holds $files"

# Only what this run used is kept, so the cache does not grow with updates.
rm -rf "$cache/apt-archives.$$"
mkdir -p "$cache/apt-archives.$$"
cp "$root"/var/cache/apt/archives/*.deb "$cache/apt-archives.$$/" 2>/dev/null || true
rm -rf "$cache/apt-archives"
mv "$cache/apt-archives.$$" "$cache/apt-archives"
step "passed: both packages install on a fresh $suite root and work there"
