#!/usr/bin/env bash
# Kills a writer with SIGKILL during level ends and checks every save it left
# (a short run of the bench: the full one is 1,000 rounds or more).
set -euo pipefail
build="${TOEHOLD_BUILD_DIR:-build/test}"
"$build/bench/save_kill_bench" --rounds 300
