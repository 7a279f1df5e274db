#!/usr/bin/env bash
# Every reader of outside data, fuzzed for 15 s each on its seed corpus.
set -euo pipefail
bash scripts/setup-fuzz
bash scripts/fuzz --seconds 15 --jobs 2
