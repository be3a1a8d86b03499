#!/usr/bin/env bash
# tests/fuzz/clang-syntax.sh SOURCE_DIR SCRATCH_DIR [JOBS]
#   Fails when clang rejects a source of the fuzz targets (scripts/fuzz builds them with clang; the suite builds
#   with g++). Configures the fuzz build into SCRATCH_DIR, asks ninja for the compile commands of every fuzz
#   target and runs each with -fsyntax-only (and -w: errors only) instead of compiling, through ccache like the
#   builds: a cold check costs about two thirds of a -O0 build's CPU, a warm one only what changed.
#   JOBS commands run at once (2 by default).
set -euo pipefail
SOURCE_DIR=$1
SCRATCH=$2
JOBS=${3:-2}
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null || ! command -v ninja >/dev/null; then
  echo "clang-syntax: clang and ninja are needed (scripts/setup installs them)" >&2
  exit 1
fi
# Configured afresh when the tree's build files change (a new source, a new target).
stamp=$(cat "$SOURCE_DIR/CMakeLists.txt" "$SOURCE_DIR"/cmake/*.cmake $(find "$SOURCE_DIR/src" "$SOURCE_DIR/tests/fuzz" \
  -name CMakeLists.txt | sort) | cksum)
if [ ! -f "$SCRATCH/build.ninja" ] || [ "$(cat "$SCRATCH/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$SCRATCH"
  mkdir -p "$SCRATCH"
  cmake -S "$SOURCE_DIR" -B "$SCRATCH" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DPLEXMORA_FUZZ=ON -DPLEXMORA_BENCHMARKS=OFF \
    >"$SCRATCH/configure.log" 2>&1 || { cat "$SCRATCH/configure.log" >&2; exit 1; }
  echo "$stamp" >"$SCRATCH/stamp"
fi
cd "$SCRATCH"
targets=$(ninja -t targets all | sed -n 's|^\(tests/fuzz/fuzz_[a-z_]*\): CXX_EXECUTABLE_LINKER.*|\1|p')
[ -n "$targets" ] || { echo "clang-syntax: no fuzz targets in $SCRATCH" >&2; exit 1; }
# Each compile command ("[LAUNCHER] clang++ FLAGS -MD -MT OBJ -MF DEP -o OBJ -c SOURCE") without its dependency
# file; ccache keeps the outcome of a syntax-only run that passed.
# shellcheck disable=SC2086
ninja -t commands $targets | grep -E ' -c [^ ]+$' | sed -E -e 's/ -MD -MT [^ ]+ -MF [^ ]+//' \
  -e 's/ -o ([^ ]+) -c / -fsyntax-only -w -o \1 -c /' | sort -u >commands.txt
echo "clang-syntax: $(wc -l <commands.txt) sources of $(echo "$targets" | wc -w) fuzz targets"
# The first source clang rejects ends the check (xargs stops on status 255).
failed=0
tr '\n' '\0' <commands.txt | xargs -0 -P "$JOBS" -I{} sh -c '{} || exit 255' || failed=1
[ "$failed" = 0 ] || { echo "clang-syntax: clang rejects the sources above (the fuzz targets do not build)" >&2; exit 1; }
