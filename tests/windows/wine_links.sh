#!/usr/bin/env bash
# orvandel-cli.exe under Wine on games named through links: Unix links in the
# Wine drive, and the junctions and links Windows' mklink makes where this
# Wine makes them. An apply through a link to the game folder or through a
# folder whose EU2.exe is a link patches the real game with the bytes the
# Linux orvandel-cli writes, backs it up beside the real file, says where the
# links lead and changes nothing else; one through a ".." after a folder link
# goes where Windows reads that name. Export refuses every name of the game
# through a link, as on Linux. Uses its own Wine prefix and removes it.
# Usage: wine_links.sh ORVANDEL_CLI_EXE LINUX_ORVANDEL_CLI MAKE_SAMPLE_GAME
set -uo pipefail

exe=$(realpath "$1")
linux_cli=$(realpath "$2")
make_game=$(realpath "$3")
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
# shellcheck source=tests/windows/wine_common.sh
source "$here/wine_common.sh"
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
wineboot --init >/dev/null 2>&1

"$make_game" "$work/original.exe"
# Another game, so that a case tells which of two games it wrote.
"$make_game" "$work/other.exe" 3000000
printf '%s\r\n' 'Links' 'AllowMerchants;trade;2' 'AllowArtillery;land;12' >"$work/links.ksr"

# The layout every case starts from, in $work/l:
#   Game/EU2.exe           the game
#   Linked -> Game         a link to the game folder
#   Shortcut/EU2.exe       a relative link to ../Game/EU2.exe
#   top/real/EU2.exe       a second copy of the game, with top/real/sub
#   top/link -> real/sub
#   top/EU2.exe            another game
# and, for the links mklink makes ($1: junction, dirlink or filelink), one of
# JGame (a junction to Game), DGame (a folder link to Game) or FGame/EU2.exe
# (a link to ..\Game\EU2.exe).
l=$work/l
make_layout() {
  rm -rf "$l"
  mkdir -p "$l/Game" "$l/Shortcut" "$l/top/real/sub"
  cp "$work/original.exe" "$l/Game/EU2.exe"
  cp "$work/original.exe" "$l/top/real/EU2.exe"
  cp "$work/other.exe" "$l/top/EU2.exe"
  ln -s "$l/Game" "$l/Linked"
  ln -s ../Game/EU2.exe "$l/Shortcut/EU2.exe"
  ln -s real/sub "$l/top/link"
  case ${1:-} in
    junction) mklink /J JGame Game ;;
    dirlink) mklink /D DGame Game ;;
    filelink) mkdir "$l/FGame" && mklink 'FGame\EU2.exe' '..\Game\EU2.exe' ;;
  esac
}
mklink() { (cd "$l" && wine cmd /c mklink "$@" >"$work/mklink.out" 2>&1); }
# Whether Windows programs find EU2.exe in the folder $1 of the layout.
windows_finds() {
  (cd "$l" && wine cmd /c "if exist $1\\EU2.exe echo found" 2>/dev/null) | grep -q found
}

# Every entry under $1: its kind, where a link leads, a file's bytes.
tree() {
  (cd "$1" && find . -printf '%p %y %l\n' | sort &&
    find . -type f -exec sha256sum {} + | sort -k 2)
}
same_tree() {
  if ! diff <(tree "$1") <(tree "$2") >"$work/tree.diff"; then
    cat "$work/tree.diff" >&2
    return 1
  fi
}
# The last line apply prints, naming the game as given and, where that is
# another file, where the links lead.
last_line_is() {
  local said
  said=$(tail -n 1 "$work/out" | tr -d '\r')
  [ "$said" = "$1" ] || { echo "It says: $said" >&2 && return 1; }
}
no_lock_file() { [ ! -e "$1/orvandel.lock" ]; }

# Case $1: apply -g $2 from the layout's top, $3 the game folder the system
# finds through it, $4 the name of the game as given (a folder's EU2.exe), $5
# the links mklink makes for it, if any.
apply_case() {
  local what=$1 given=$2 real=$3 shown=$4 told
  make_layout "${5:-}"
  # What it should end as: the real game patched with the Linux bytes, the
  # untouched one beside it as the backup, every other file and link as it was.
  mkdir -p "$work/linux" && cp "$l/$real/EU2.exe" "$work/linux/EU2.exe"
  "$linux_cli" apply -g "$work/linux" "$work/links.ksr" >/dev/null 2>&1
  rm -rf "$work/expected"
  cp -a "$l" "$work/expected"
  cp "$l/$real/EU2.exe" "$work/expected/$real/EU2.backup.exe"
  cp "$work/linux/EU2.exe" "$work/expected/$real/EU2.exe"
  rm -rf "$work/linux"

  (cd "$l" && wine "$exe" apply -g "$given" "$(winpath "$work/links.ksr")" \
    >"$work/out" 2>"$work/err")
  check "$what: apply exit 0" [ $? -eq 0 ]
  check "$what: the real game has the bytes Linux writes" \
    cmp -s "$l/$real/EU2.exe" "$work/expected/$real/EU2.exe"
  check "$what: the backup beside the real game is the untouched game" \
    cmp -s "$l/$real/EU2.backup.exe" "$work/expected/$real/EU2.backup.exe"
  check "$what: every other file and link as it was" same_tree "$work/expected" "$l"
  told="2 effects changed in $(winpath "$l/$shown")"
  [ "$shown" = "$real/EU2.exe" ] || told+=" (the links lead to $(winpath "$l/$real/EU2.exe"))"
  check "$what: apply says \"$told\"" last_line_is "$told"
  check "$what: no lock file" no_lock_file "$l/$real"
}

apply_case "a link to the game folder" Linked Game Linked/EU2.exe
apply_case "a folder whose EU2.exe is a link" Shortcut Game Shortcut/EU2.exe
# Windows takes the ".." off a name before it looks at any link in it: every
# Windows program reads top\link\..\EU2.exe as top\EU2.exe, which is the game
# named so, not top\real\EU2.exe, where the link leads on Linux.
make_layout
(cd "$l" && wine cmd /c copy /b 'top\link\..\EU2.exe' read.exe >/dev/null 2>&1)
check "Windows reads top\\link\\..\\EU2.exe as top\\EU2.exe" cmp -s "$l/read.exe" "$work/other.exe"
apply_case "a .. after a folder link" 'top\link\..\EU2.exe' top top/EU2.exe

# Links made from inside Wine, where this Wine makes them.
for kind in junction dirlink filelink; do
  case $kind in
    junction) folder=JGame what="a junction to the game folder" option='mklink /J' ;;
    dirlink) folder=DGame what="a folder link to the game folder" option='mklink /D' ;;
    filelink) folder=FGame what="a folder whose EU2.exe is a link from mklink" option=mklink ;;
  esac
  make_layout "$kind"
  if windows_finds "$folder"; then
    apply_case "$what" "$folder" Game "$folder/EU2.exe" "$kind"
  else
    told=$(tr -d '\r' <"$work/mklink.out" | head -n 1)
    echo "wine-links: $what skipped: this Wine's $option makes no link${told:+ (it says: $told)}"
  fi
done

# A name of the game's own executable through a link, a ".." after a link
# among them, is no file to export to, as on Linux: exit 3, nothing written.
make_layout
rm -rf "$work/expected"
cp -a "$l" "$work/expected"
for target in 'Linked\EU2.exe' 'Shortcut\EU2.exe' 'Linked\..\Game\EU2.exe'; do
  (cd "$l" && wine "$exe" export -g Game -o "$target" >/dev/null 2>&1)
  status=$?
  (cd "$l" && "$linux_cli" export -g Game -o "${target//\\//}" >/dev/null 2>&1)
  check "export -o $target: exit 3, as on Linux" [ "$status:$?" = 3:3 ]
done
check "export through links writes nothing" same_tree "$work/expected" "$l"

report wine-links
