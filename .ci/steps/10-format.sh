#!/usr/bin/env bash
# Every C++ file of the tree follows .clang-format; run `git ls-files '*.cpp' '*.h' | xargs clang-format -i` to mend.
set -euo pipefail
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
