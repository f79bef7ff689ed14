#!/usr/bin/env bash
# clang-tidy over every source file under src/ with the checks of .clang-tidy (warnings are
# errors), using the dev build's compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/dev}
[ -f "$BUILD_DIR/compile_commands.json" ] || { echo "tidy: configure $BUILD_DIR first (make build)" >&2; exit 2; }
find src -name '*.cpp' -print0 | xargs -0 -P "$(nproc)" -n 4 clang-tidy -p "$BUILD_DIR" --quiet
echo "tidy: no warnings"
