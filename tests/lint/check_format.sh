#!/bin/sh
# Checks that every C++ file under version control is formatted as .clang-format says.
#   check_format.sh SOURCE_DIR CLANG_FORMAT [GIT]
# Exit 0 when all are, 1 with the places that are not; 77 (skipped) outside a git
# checkout, where the files of the tree are not known. To format the tree:
#   git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i
set -u
cd "$1" || exit 1
git=${3:-git}
"$git" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
"$git" ls-files -z -- '*.cpp' '*.h' | xargs -0 -r "$2" --dry-run --Werror
