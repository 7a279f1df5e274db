#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UBSan (Debug, unity,
# no benches): any memory error, undefined behaviour or leak fails CI. Leaks
# in the GL driver and D-Bus are suppressed in .ci/lsan.supp, with reasons.
set -euo pipefail
root="$(pwd)"
build="${TOEHOLD_SANITIZE_BUILD_DIR:-$root/build/ci-sanitize}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOEHOLD_SANITIZE=ON -DTOEHOLD_BENCH=OFF \
  -DTOEHOLD_UNITY=ON -DTOEHOLD_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
