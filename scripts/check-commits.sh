#!/usr/bin/env bash
# scripts/check-commits.sh: fails when a commit since the subject rule began (at most 72
# characters on the first line of a message) has a longer subject, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
since=3ad0e42  # the last commit before the rule
if ! git cat-file -e "$since^{commit}" 2>/dev/null; then
  echo "check-commits: $since is not in this clone (a shallow one?): nothing to check"
  exit 0
fi
long=$(git log --format='%h %s' "$since..HEAD" | awk 'length($0) - length($1) - 1 > 72')
if [ -n "$long" ]; then
  echo "$long"
  echo "check-commits: the subjects above are longer than 72 characters" >&2
  exit 1
fi
echo "check-commits: every subject since $since has at most 72 characters"
