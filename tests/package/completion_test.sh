#!/usr/bin/env bash
# Completes orvandel-cli command lines as bash does on Tab and compares the
# candidates: commands, each command's options, --format values, .ksr files
# for apply and check, folders for -g.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail

completion=$(realpath "$1")
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
  echo "$framework is missing; install bash-completion" >&2
  exit 1
fi
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir campaigns game
touch a.ksr B.KSR notes.txt

failures=0
# expect LINE CANDIDATES...: the sorted candidates for the command line LINE,
# whose last word is the one being completed.
expect() {
  local line=$1
  shift
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _orvandel_cli
  local got want
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
  want=$(printf '%s\n' "$@" | sort | paste -sd ' ')
  if [ "$got" != "$want" ]; then
    echo "FAIL '$line': got [$got], want [$want]"
    failures=$((failures + 1))
  fi
}

expect 'orvandel-cli ' show export apply check restore help -h --help -v --version
expect 'orvandel-cli re' restore
expect 'orvandel-cli --v' --version

expect 'orvandel-cli show -' -g --game --format -h --help
expect 'orvandel-cli export --' --game --output --help
expect 'orvandel-cli apply -' -g --game --dry-run --strict --json --wait -h --help
expect 'orvandel-cli check -' --json -h --help
expect 'orvandel-cli restore -' -g --game --json --wait -h --help
expect 'orvandel-cli help -'
expect 'orvandel-cli help ' show export apply check restore help
expect 'orvandel-cli help a' apply
expect 'orvandel-cli help apply '

expect 'orvandel-cli show --format ' table ksr json
expect 'orvandel-cli show --format=j' json
expect 'orvandel-cli show -g ' campaigns game
expect 'orvandel-cli restore --game g' game
expect 'orvandel-cli export -o ' a.ksr B.KSR notes.txt campaigns game

# Settings files, in any letter case, and folders to reach them; only one.
expect 'orvandel-cli apply ' a.ksr B.KSR campaigns game
expect 'orvandel-cli apply -g game --dry-run ' a.ksr B.KSR campaigns game
expect 'orvandel-cli apply --wait 5 ' a.ksr B.KSR campaigns game
expect 'orvandel-cli restore --wait '
expect 'orvandel-cli check ' a.ksr B.KSR campaigns game
expect 'orvandel-cli apply a.ksr '
expect 'orvandel-cli check - '
expect 'orvandel-cli show '
expect 'orvandel-cli restore '

if [ "$failures" -ne 0 ]; then
  echo "$failures completions differ" >&2
  exit 1
fi
