#!/bin/bash
# Builds each fuzz target with clang's libFuzzer and sanitizers and runs it for a bounded
# time. Exits non-zero when a target fails to build or finds a crash.
#   FUZZ_SECONDS  time per target (default 20)
#   FUZZ_OUT      build and corpus folder (default build/fuzz)
#   CXX           compiler (default clang++)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_OUT:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-20}
cxx=${CXX:-clang++}

common_flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
              -I"$root/src" -I"$root/host/include")
glib_flags=($(pkg-config --cflags --libs glib-2.0))

# name | sources (relative to the repository) | extra flags
build() {
    local name=$1
    shift
    local sources=()
    while [[ $# -gt 0 && $1 != -- ]]; do
        sources+=("$root/$1")
        shift
    done
    [[ $# -gt 0 ]] && shift
    echo "== building $name"
    "$cxx" "${common_flags[@]}" "${sources[@]}" "$@" -o "$out/$name"
}

run() {
    local name=$1
    mkdir -p "$out/corpus/$name"
    local seeds=()
    [[ -d $here/seeds/$name ]] && seeds=("$here/seeds/$name")
    echo "== running $name for ${seconds}s"
    "$out/$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$out/$name-" "$out/corpus/$name" "${seeds[@]}"
}

mkdir -p "$out"

build arguments tests/fuzz/arguments_fuzz.cpp \
    src/commands/arguments.cpp src/commands/value_description.cpp src/commands/float_text.cpp \
    src/commands/json_reader.cpp src/commands/json_writer.cpp host/src/utf8.cpp
build base64 tests/fuzz/base64_fuzz.cpp src/commands/base64.cpp -- "${glib_flags[@]}"
build asset_path tests/fuzz/asset_path_fuzz.cpp host/src/asset_protocol.cpp host/src/assets.cpp host/src/asset_reader.cpp \
    host/src/utf8.cpp host/tools/bundle.cpp -- -I"$root/host/src" -I"$root/host/tools" \
    $(pkg-config --cflags --libs libbrotlidec libbrotlienc glib-2.0)

for target in arguments base64 asset_path; do
    run "$target"
done
echo "== all fuzz targets ran without a crash"
