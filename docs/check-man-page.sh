#!/usr/bin/env bash
# check-man-page.sh TELLORA MANPAGE: fails when the manual page leaves out a command or an option
# that `tellora --help` or a command's --help lists, or when groff warns about the page.
set -euo pipefail
tellora=$1
page=$2

warnings=$(groff -man -Tascii -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi
# The page as plain text on long lines without hyphenation, so that no name is broken or hidden.
text=$(groff -man -Tascii -P-cbou -rLL=200n -rHY=0 "$page")

commands=$("$tellora" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && /^  [a-z]/ { print $1 }')
if [ -z "$commands" ]; then
  echo "tellora --help lists no commands"
  exit 1
fi

missing=()
for command in $commands; do
  grep -qE "(^|[^a-z-])tellora $command([^a-z-]|$)" <<<"$text" || missing+=("tellora $command")
  for option in $("$tellora" "$command" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
    case $option in -h|--help) continue ;; esac
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || missing+=("tellora $command $option")
  done
done
for option in $("$tellora" --help | sed -n '/^Options:/,/^$/p' | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,'); do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || missing+=("tellora $option")
done

if [ ${#missing[@]} -gt 0 ]; then
  printf '%s is missing: %s\n' "$page" "${missing[@]}"
  exit 1
fi
echo "$page covers $(wc -w <<<"$commands") commands and their options"
