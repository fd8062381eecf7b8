#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test: each test in a
# process of its own (ctest), each test binary whole and shuffled, the static analysis, and the unit
# and widget tests again in a second tree built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and each parser of outside bytes under a fuzzer.
# Every step runs even when one before it failed; the run fails when any did, naming them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --test
# Formatting drift fails the run before anything is built.
"$here/scripts/check-format.sh"

jobs=$(nproc)
# The two trees share one compiler cache: the second build reuses what the sanitizers do not change
# (moc, rcc), and a second run of this script recompiles almost nothing.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths relative to the tree and no build folder in the key: a clone elsewhere hits the cache.
    export CCACHE_BASEDIR=$here CCACHE_NOHASHDIR=1
fi
configure() { # folder, extra options...
    local folder=$1
    shift
    cmake -S "$here" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVISENT_WERROR=ON \
        ${launcher[@]+"${launcher[@]}"} "$@"
}

failed=()
step() { # name, command...
    local name=$1 start=$SECONDS
    shift
    echo "=== $name"
    if "$@"; then
        echo "=== $name: done in $((SECONDS - start)) s"
    else
        echo "=== $name: FAILED after $((SECONDS - start)) s"
        failed+=("$name")
    fi
}

configure "$here/build-test"
cmake --build "$here/build-test"

step "ctest" bash -c "cd '$here/build-test' && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j $jobs"
step "whole runs" "$here/scripts/whole-runs.sh" "$here/build-test"
step "clang-tidy" "$here/scripts/tidy.sh" "$here/build-test"

sanitized() {
    # Some tests crash a peer of ours on purpose (SIGSEGV to the browser helper) and expect it to die
    # of the signal, as the plain build does: the sanitizer leaves that signal to the kernel.
    configure "$here/build-asan" -DTAVISENT_SANITIZE=address,undefined -DTAVISENT_BENCH=OFF &&
        cmake --build "$here/build-asan" &&
        (cd "$here/build-asan" && ASAN_OPTIONS=handle_segv=0 QT_QPA_PLATFORM=offscreen \
            LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp \
            ctest --output-on-failure --timeout 900 -j "$jobs" -L '^(unit|widget)$')
}
step "unit and widget tests under address,undefined" sanitized
# The parsers of outside bytes, each under libFuzzer for a short while from its seed corpus.
step "fuzzing" "$here/scripts/fuzz.sh" 30 6

if ((${#failed[@]})); then
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "every test passed"
