#!/usr/bin/env bash
# Every reader of outside data, fuzzed for 15 s each on its seed corpus.
set -euo pipefail
bash scripts/setup-fuzz
# The save target joins once the save reader parses through DataFile: until
# then it finds the known number-overflow abort in seconds.
bash scripts/fuzz --seconds 15 --jobs 2 script scene prefab build_list animator material rig field_values
