#!/usr/bin/env bash
# Installs what is missing (spdlog for the logging comparison), builds the benchmarks in Release
# and runs them.
#   --only=NAME[,NAME...]  runs only these benchmarks, e.g.
#                          --only=service_config_bench,chanprobe_bench for the configuration figures
#   --rounds=N             rounds of the interleaved benchmarks (service_config_bench, chanprobe_bench)
# Any other argument goes to every Google Benchmark program (e.g. --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."

all=(signal_bench command_bench log_bench service_config_bench chanprobe_bench)
interleaved=" service_config_bench chanprobe_bench "
selected=("${all[@]}")
rounds=()
google=()
for arg in "$@"; do
    case "$arg" in
        --only=*) IFS=, read -r -a selected <<< "${arg#--only=}" ;;
        --rounds=*) rounds=("$arg") ;;
        *) google+=("$arg") ;;
    esac
done
for bench in "${selected[@]}"; do
    if [[ " ${all[*]} " != *" $bench "* ]]; then
        echo "unknown benchmark '$bench'; known: ${all[*]}" >&2
        exit 2
    fi
done

scripts/deps.sh libspdlog-dev
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCHANPROBE_BUILD_TESTS=OFF -DCHANPROBE_BUILD_BENCH=ON
cmake --build build-bench -j "$(nproc)"
uptime
for bench in "${selected[@]}"; do
    echo "== $bench"
    program=$(find build-bench/bench -type f -name "$bench" -perm -u+x | head -n 1)
    [[ -n "$program" ]] || { echo "$bench was not built" >&2; exit 1; }
    if [[ "$interleaved" == *" $bench "* ]]; then
        "$program" "${rounds[@]}"
    else
        "$program" "${google[@]}"
    fi
done
