#!/usr/bin/env bash
# Installs what is missing (spdlog for the logging comparison), builds the benchmarks in Release
# and runs them all. Extra arguments go to every benchmark (e.g. --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh libspdlog-dev
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCHANPROBE_BUILD_TESTS=OFF -DCHANPROBE_BUILD_BENCH=ON
cmake --build build-bench -j "$(nproc)"
for bench in signal_bench command_bench log_bench service_config_bench chanprobe_startup_bench; do
    echo "== $bench"
    find build-bench/bench -type f -name "$bench" -perm -u+x -exec {} "$@" \;
done
