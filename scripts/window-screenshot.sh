#!/usr/bin/env bash
# The operator window as it opens on a screen of SIZE (WIDTHxHEIGHT), under Xvfb with a window
# manager when openbox is installed (title bar and maximising as on a laptop), written to OUT.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build/dev}
size=${1:?size, e.g. 1366x768}
out=${2:?output PNG}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The window's remembered inputs of whoever runs this stay out of the picture and untouched.
HOME="$work" XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
  if command -v openbox > /dev/null; then openbox > /dev/null 2>&1 & sleep 0.5; fi
  exec "$0" --screenshot "$1"' "$PWD/$build/src/gui/cpe-configurator" "$out"
echo "wrote $out"
