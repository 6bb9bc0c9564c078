#!/usr/bin/env bash
# Installs what is missing, builds chanprobe and our loopback plug-in, and runs chanprobe on the
# shipped example configuration with console logging.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target chanprobe loopback_plugin
if [[ ! -x build/channel_tests/chanprobe/chanprobe ]]; then
    echo "Built the libraries; the chanprobe application is not part of this tree yet."
    exit 0
fi
export CHANPROBE_PLUGIN_DIR="$PWD/build/channel_tests"
exec build/channel_tests/chanprobe/chanprobe examples/loopback.xml -c "$@"
