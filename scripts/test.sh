#!/usr/bin/env bash
# Builds Velkaro and runs every test. On a fresh Debian 12 machine it first installs
# what is missing (as root or with sudo) and starts the services the tests talk to.
#   scripts/test.sh            everything (asan build, tsan engine build, fuzzers)
#   VELKARO_QUICK=1 scripts/test.sh   only the asan build and its tests
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

step() { printf '\n== %s\n' "$*"; }
failures=()

step "dependencies"
bash scripts/install-deps.sh || { echo "test.sh: installing dependencies failed" >&2; exit 1; }

step "services"
for s in scripts/services/*.sh; do
  [ -e "$s" ] || continue
  echo "starting $(basename "$s" .sh)"
  bash "$s" start || failures+=("service $(basename "$s")")
done

build() {
  local preset=$1
  shift
  cmake --preset "$preset" >"build/$preset.log" 2>&1 &&
    cmake --build --preset "$preset" -j "$jobs" "$@" >>"build/$preset.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then tail -n 60 "build/$preset.log"; fi
  return $rc
}

mkdir -p build
step "asan build: every test"
if build asan; then
  (cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$jobs" --timeout 300) || failures+=("asan tests")
else
  failures+=("asan build")
fi

if [ "${VELKARO_QUICK:-0}" != 1 ]; then
  # The sanitizer builds link the shared C++ runtime; the shipped velkaro-cli has it built in
  # (VELKARO_STATIC_CXX_RUNTIME), so that build is checked here: it must need no libstdc++.so
  # and answer a real command.
  step "release build: velkaro-cli with the runtime built in"
  if build release --target velkaro-cli; then
    cli=build/release/src/velkaro-cli
    smoke=$(mktemp -d)
    if ldd "$cli" | grep -Eq 'libstdc\+\+|libfmt'; then
      echo "velkaro-cli still needs a shared C++ runtime:"; ldd "$cli"
      failures+=("release velkaro-cli links")
    elif ! VELKARO_CONFIG_DIR=$smoke "$cli" top localhost --format json |
         python3 -c 'import json, sys; d = json.load(sys.stdin); assert d["processes"], d'; then
      failures+=("release velkaro-cli top")
    fi
    rm -rf "$smoke"
  else
    failures+=("release build")
  fi

  step "tsan build (no GUI): engine tests"
  if build tsan; then
    (cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
       ctest --output-on-failure -j "$jobs" -L engine --timeout 300) || failures+=("tsan tests")
  else
    failures+=("tsan build")
  fi

  step "fuzzers (short, fixed time)"
  if build fuzz --target fuzzers; then
    for f in build/fuzz/fuzz/*_fuzz; do
      [ -x "$f" ] || continue
      name=$(basename "$f")
      corpus="$root/fuzz/corpus/${name%_fuzz}"
      work=$(mktemp -d)
      [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
      echo "fuzzing $name for ${VELKARO_FUZZ_SECONDS:-20} s"
      if ! "$f" -max_total_time="${VELKARO_FUZZ_SECONDS:-20}" -timeout=5 -rss_limit_mb=2048 \
           -artifact_prefix="$root/build/fuzz/" "$work" >"build/fuzz/$name.log" 2>&1; then
        tail -n 40 "build/fuzz/$name.log"
        failures+=("fuzzer $name")
      fi
      rm -rf "$work"
    done
  else
    failures+=("fuzz build")
  fi
fi

step "services stop"
for s in scripts/services/*.sh; do
  [ -e "$s" ] && bash "$s" stop >/dev/null 2>&1
done

if [ ${#failures[@]} -gt 0 ]; then
  printf '\ntest.sh: FAILED: %s\n' "${failures[*]}" >&2
  exit 1
fi
printf '\ntest.sh: all tests passed\n'
