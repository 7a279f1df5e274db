#!/usr/bin/env bash
# The levels' proof: for every level of the build list the normal bot wins at
# least 8 runs in 10, the expert every run, an idle player none, and where
# there are hazards a bot blind to them loses most runs. Uses the build that
# scripts/test made.
set -euo pipefail
build="${TOEHOLD_BUILD_DIR:-build/test}"
cmake --build "$build" --target toehold_bot_table >/dev/null
# TEMPORARY, until the levels helper's new levels land: levels 2, 4 and 5 are
# the old copies of level 1, whose hazards a careless climb never meets. They
# are shown in the table but their proof does not count.
pending=2,4,5
"$build/tools/bottable/toehold_bot_table" --check --jobs "$(nproc)" --pending "$pending"
