#!/usr/bin/env bash
# tests/clang-warnings.sh SOURCE_DIR SCRATCH_DIR [JOBS]
#   Fails when clang rejects or warns on any source of the tree: the libraries, programs, tests and benchmarks
#   (the suite builds with g++; the fuzz seeds' build links only the fuzz targets). Configures a clang build into
#   SCRATCH_DIR, sixty-four sources to an object, and runs every compile command with -fsyntax-only -Werror
#   instead of compiling: clang's warnings all come from its front end, so nothing is generated or linked.
#   Through ccache like the builds, which keeps a passed source. JOBS commands run at once (2 by default).
#   The sources the fuzz targets compile are left out: the suite's fuzz_seeds compiles them with clang, warnings
#   as errors, in the same grouping (scripts/fuzz --seeds), so each is checked once.
set -euo pipefail
SOURCE_DIR=$1
SCRATCH=$2
JOBS=${3:-2}
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null || ! command -v ninja >/dev/null; then
  echo "clang-warnings: clang and ninja are needed (scripts/setup installs them)" >&2
  exit 1
fi
# Configured afresh when the tree's build files change (a new source, a new target).
stamp=$(cat "$SOURCE_DIR/CMakeLists.txt" "$SOURCE_DIR"/cmake/* \
  $(find "$SOURCE_DIR/src" "$SOURCE_DIR/apps" "$SOURCE_DIR/tests" "$SOURCE_DIR/bench" -name CMakeLists.txt | sort) | cksum)
if [ ! -f "$SCRATCH/build.ninja" ] || [ "$(cat "$SCRATCH/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$SCRATCH"
  mkdir -p "$SCRATCH"
  cmake -S "$SOURCE_DIR" -B "$SCRATCH" -G Ninja -DCMAKE_BUILD_TYPE=ClangWarnings \
    -DCMAKE_C_FLAGS_CLANGWARNINGS="-DNDEBUG" -DCMAKE_CXX_FLAGS_CLANGWARNINGS="-DNDEBUG" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPLEXMORA_UNITY_BATCH=64 \
    >"$SCRATCH/configure.log" 2>&1 || { cat "$SCRATCH/configure.log" >&2; exit 1; }
  echo "$stamp" >"$SCRATCH/stamp"
fi
cd "$SCRATCH"
# Each compile command ("[LAUNCHER] clang++ FLAGS -MD -MT OBJ -MF DEP -o OBJ -c SOURCE") without its dependency
# file, checking only.
fuzz_targets=$(cd "$SOURCE_DIR/tests/fuzz" && ls ./*.cpp | sed -E -e 's|^\./|fuzz_|' -e 's|\.cpp$||' | grep -v '^fuzz_RegressionMain$')
# shellcheck disable=SC2086
ninja -t commands $fuzz_targets | grep -E ' -c [^ ]+$' | sed -E 's/.* -o ([^ ]+) -c [^ ]+$/\1/' | sort -u >fuzz-objects.txt
[ -s fuzz-objects.txt ] || { echo "clang-warnings: no objects of the fuzz targets in $SCRATCH" >&2; exit 1; }
ninja -t commands | grep -E ' -c [^ ]+$' \
  | awk 'NR == FNR { fuzz[$0]; next } { for (i = 1; i < NF; i++) if ($i == "-o" && $(i + 1) in fuzz) next; print }' \
    fuzz-objects.txt - \
  | sed -E -e 's/ -MD -MT [^ ]+ -MF [^ ]+//' -e 's/ -o ([^ ]+) -c / -fsyntax-only -Werror -o \1 -c /' | sort -u >commands.txt
count=$(wc -l <commands.txt)
[ "$count" -gt 0 ] || { echo "clang-warnings: no compile commands in $SCRATCH" >&2; exit 1; }
echo "clang-warnings: $count objects ($(wc -l <fuzz-objects.txt) more are the fuzz seeds' build's)"
# Every command runs; the status says whether one failed.
failed=0
tr '\n' '\0' <commands.txt | xargs -0 -P "$JOBS" -I{} sh -c '{}' || failed=1
[ "$failed" = 0 ] || { echo "clang-warnings: clang rejects or warns on the sources above" >&2; exit 1; }
