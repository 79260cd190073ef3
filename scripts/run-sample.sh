#!/usr/bin/env bash
# Installs what is missing, builds everything in build/, builds the sample book and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

# Until the viewer program exists, the sample book is carried by the extraction probe and inspected
# with the book tool instead of opened in a window.
viewer=build/tests/vellumark-probe
book=$(examples/build-sample.sh "$viewer" build | tail -n 1)
build/tools/vellumark-book list "$book"
