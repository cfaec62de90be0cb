#!/usr/bin/env bash
# Lays out C and C++ sources with clang-format 14 and the repository's .clang-format.
#
#   scripts/format.sh                  format the files this branch changes against main
#   scripts/format.sh --all            format every .h/.hpp/.c/.cpp outside build/
#   scripts/format.sh --check [--all]  change nothing; list the files whose layout differs, exit 1 if any
#   scripts/format.sh [...] FILE...    format (or check) the files given
#
# The base of a change is the merge base with main (FORMAT_BASE names another ref); files changed in
# the working tree and new files count too. CLANG_FORMAT names the binary (default clang-format-14).
set -euo pipefail
cd "$(dirname "$0")/.."

check=0 all=0 files=()
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    --all) all=1 ;;
    -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "format.sh: unknown option $arg" >&2; exit 2 ;;
    *) files+=("$arg") ;;
  esac
done

cf="${CLANG_FORMAT:-}"
if [[ -z "$cf" ]]; then
  for c in clang-format-14 clang-format; do
    if command -v "$c" >/dev/null; then cf="$c"; break; fi
  done
fi
if [[ -z "$cf" ]] || ! "$cf" --version | grep -q 'version 14\.'; then
  echo "format.sh: clang-format 14 is needed (cmake/install-deps.sh installs it)" >&2
  exit 2
fi

is_source() { [[ "$1" =~ \.(h|hpp|c|cpp)$ && "$1" != build/* ]]; }

if (( ${#files[@]} == 0 )); then
  if (( all )); then
    list=$(git ls-files --cached --others --exclude-standard)
  else
    base=$(git merge-base HEAD "${FORMAT_BASE:-main}")
    list=$( { git diff --name-only --diff-filter=d "$base"; git ls-files --others --exclude-standard; } | sort -u)
  fi
  while IFS= read -r f; do
    [[ -n "$f" && -f "$f" ]] && is_source "$f" && files+=("$f")
  done <<< "$list"
fi
(( ${#files[@]} )) || exit 0

if (( check )); then
  # clang-format reports the first line that differs in each file; keep the file names.
  differ=$(printf '%s\0' "${files[@]}" |
    { xargs -0 -n 64 -P 3 "$cf" --style=file --dry-run --Werror --ferror-limit=1 2>&1 || true; } |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
  if [[ -n "$differ" ]]; then
    echo "Layout differs from .clang-format (run scripts/format.sh to fix):" >&2
    echo "$differ" >&2
    exit 1
  fi
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P 3 "$cf" --style=file -i
