#!/usr/bin/env bash
# Drives the bash completion of cogitron-cli as bash does on a Tab: with the bash-completion
# functions loaded, COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT set for a command line,
# the completion function is called and COMPREPLY must hold the expected words.
#
# usage: completion_test.sh COMPLETION_SCRIPT
set -uo pipefail
script=${1:?usage: completion_test.sh COMPLETION_SCRIPT}

bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "FAIL: $bash_completion is missing: install bash-completion" >&2; exit 1; }
# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=/dev/null
source "$script"

function_name=$(complete -p cogitron-cli 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[ -n "$function_name" ] || { echo "FAIL: $script does not register a completion for cogitron-cli" >&2; exit 1; }

# File arguments are completed in a folder of known files.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cogitron-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/samples"
touch "$scratch/patterns.txt" "$scratch/patterns.tsv" "$scratch/vectors.txt"
cd "$scratch" || exit 1

failures=0

# Completes LINE (the cursor at its end) and prints COMPREPLY sorted, one word a line. The
# words are split as readline splits them: at blanks, and around '='.
complete_line() {
  local line=$1
  local -a words
  read -r -a words <<<"${line//=/ = }"
  if [[ $line == *" " || $line == *= ]]; then words+=(""); fi
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  "$function_name" cogitron-cli "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}

# line | expected words, separated by spaces (nothing: no word is offered)
cases=(
  "cogitron-cli |-V -h --help --version help learn list think"
  "cogitron-cli l|learn list"
  "cogitron-cli th|think"
  "cogitron-cli --v|--version"
  "cogitron-cli learn -|--help --layers --momentum --rate --timeout --tolerance"
  "cogitron-cli think --|--generation --help --owner --threshold --timeout"
  "cogitron-cli list -|--help --json --owner"
  "cogitron-cli list --j|--json"
  "cogitron-cli learn |patterns.tsv patterns.txt samples vectors.txt"
  "cogitron-cli learn pat|patterns.tsv patterns.txt"
  "cogitron-cli learn --layers 2,3,1 pat|patterns.tsv patterns.txt"
  "cogitron-cli think --generation -1 vec|vectors.txt"
  "cogitron-cli think --owner=x vec|vectors.txt"
  "cogitron-cli learn patterns.txt |"
  "cogitron-cli learn - |"
  "cogitron-cli list |"
  "cogitron-cli learn --rate |"
  "cogitron-cli learn --timeout |"
  "cogitron-cli think --generation |-1 -2 -3 -4 0"
  "cogitron-cli think --generation=-|-1 -2 -3 -4"
  "cogitron-cli think --owner |application/x-vnd.Halvane_Clavito application/x-vnd.Halvane_CogitronCli"
  "cogitron-cli list --owner application/x-vnd.Halvane_Cl|application/x-vnd.Halvane_Clavito"
  "cogitron-cli think --owner=application/x-vnd.Halvane_Cog|application/x-vnd.Halvane_CogitronCli"
  "cogitron-cli think -- -|"
  "cogitron-cli unknown |"
)
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  expected=$(tr ' ' '\n' <<<"${entry#*|}" | sed '/^$/d' | sort)
  got=$(complete_line "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line<TAB>' offers [$(echo $got)], expected [$(echo $expected)]" >&2
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures completion(s) wrong" >&2
  exit 1
fi
echo "cogitron-cli completes its commands, options, option values and files"
