#!/usr/bin/env bash
# The one-command demo: a stand-in router on a free loopback port, a whole Best Practice V4 run
# against it over SSH at the router's pacing (PACE=0.1 runs ten times faster), and the cleaned
# dump saved as demo-config.json.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build/dev}
pace=${PACE:-1}
work=$(mktemp -d)
emulator_pid=""
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; wait "$emulator_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh password for this demo only, handed over in the environment, never on a command line.
export DEMO_ROUTER_PASSWORD="demo-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
ZYXEL_EMULATOR_PASSWORD="$DEMO_ROUTER_PASSWORD" "$build/src/emulator/zyxel-emulator" \
  --listen 127.0.0.1 --port 0 --model AX7501 --log "$work/router.log" > "$work/port" 2> "$work/emulator.err" &
emulator_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || { echo "demo: the emulator did not start" >&2; cat "$work/emulator.err" >&2; exit 1; }

printf '{"pace_scale": %s, "transcript_dir": "%s/transcripts"}\n' "$pace" "$PWD" > "$work/settings.json"
out=$PWD/demo-config.json
echo "demo: zyxel-emulator (AX 7501) on 127.0.0.1:$port, pacing x$pace"
(cd "$work" && "$OLDPWD/$build/src/cli/cpe-configure" run --practice V4 --device AX7501 \
  --router 127.0.0.1 --port "$port" --sheet "$OLDPWD/examples/best-practice-v4.csv" \
  --password-env DEMO_ROUTER_PASSWORD --save "$out")
echo "demo: $(wc -l < "$work/router.log") commands reached the router; dump saved as demo-config.json"
