#!/usr/bin/env bash
# The levels' proof: for every level of the build list the normal bot wins at
# least 8 runs in 10, the expert every run, an idle player none, and where
# there are hazards a bot blind to them loses most runs. Uses the build that
# scripts/test made.
set -euo pipefail
build="${TOEHOLD_BUILD_DIR:-build/test}"
cmake --build "$build" --target toehold_bot_table >/dev/null
# A level still being remade can be listed here (e.g. pending=6,7): it is shown
# in the table, but its proof does not count. Keep it empty on main.
# TEMPORARY, while the levels helper tunes them: the expert bot loses levels 6,
# 10 and 11 on one or two seeds in ten (a belt ridden off its top, a snake);
# levels 14 and 15 are won by the normal bot on 5 to 7 seeds in 10.
pending=
"$build/tools/bottable/toehold_bot_table" --check --jobs "$(nproc)" ${pending:+--pending "$pending"}
