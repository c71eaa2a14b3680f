#!/usr/bin/env bash
# Runs a command as a Wayland client of weston's headless compositor, started
# for it in a runtime folder of its own and ended with it.
#   on_weston.sh COMMAND [ARGUMENT]...
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=kelvra-test QT_QPA_PLATFORM=wayland
unset DISPLAY
weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" --width=1280 --height=1024 \
  >"$runtime/weston.log" 2>&1 &
compositor=$!
trap 'kill "$compositor" 2>/dev/null || true; wait "$compositor" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do [ -S "$runtime/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
if [ ! -S "$runtime/$WAYLAND_DISPLAY" ]; then
  cat "$runtime/weston.log" >&2
  echo "weston did not start" >&2
  exit 1
fi
"$@"
