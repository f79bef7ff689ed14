#!/usr/bin/env bash
# docs/screenshot-run.png: the operator window at 1366 x 700 in the middle of a Best Practice V4
# run against zyxel-emulator on a free loopback port, rendered under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build/dev}
out=${1:-docs/screenshot-run.png}
work=$(mktemp -d)
emulator_pid=""
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; wait "$emulator_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A password for this picture only, handed over in the environment, never on a command line.
export SCREENSHOT_ROUTER_PASSWORD="shot-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
ZYXEL_EMULATOR_PASSWORD="$SCREENSHOT_ROUTER_PASSWORD" "$build/src/emulator/zyxel-emulator" \
  --listen 127.0.0.1 --port 0 --model AX7501 > "$work/port" 2> "$work/emulator.err" &
emulator_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || { echo "screenshot: the emulator did not start" >&2; cat "$work/emulator.err" >&2; exit 1; }

# The window's remembered inputs of whoever runs this stay out of the picture and untouched.
HOME="$work" XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1366x700x24" \
  "$build/src/gui/window-run-screenshot" --port "$port" --sheet "$PWD/examples/best-practice-v4.csv" \
  --password-env SCREENSHOT_ROUTER_PASSWORD --size 1366x700 --section 13 --out "$out"
echo "wrote $out"
