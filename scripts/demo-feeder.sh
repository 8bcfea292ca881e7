# Sourced by scripts/run.sh (and its test): start_demo_feeder <maker> <profile> <port> plays the
# demo profile's voyage on 127.0.0.1:<port> in the background. When the voyage plays it prints
# the feeder's line, sets demo_feeder_pid and returns 0; when the feeder cannot listen (or ends
# for another reason) it says so, leaves nothing running and returns 1. A connect test alone
# would not do: another program on the port would answer it.
start_demo_feeder() {
  local maker="$1" profile="$2" port="$3"
  local said
  said="$(mktemp)"
  "$maker" --profile "$profile" --serve --port "$port" >"$said" &
  demo_feeder_pid=$!
  local _
  for _ in $(seq 100); do
    if grep -q '^Demo voyage: ' "$said"; then
      cat "$said"
      rm -f "$said"
      return 0
    fi
    kill -0 "$demo_feeder_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$demo_feeder_pid" 2>/dev/null || true
  wait "$demo_feeder_pid" 2>/dev/null || true
  demo_feeder_pid=""
  rm -f "$said"
  echo "QuillmereFMX: the demo voyage cannot be played on 127.0.0.1:$port (see above), so the" \
    "program would start without its boat. Is the demo running already, or does another program" \
    "listen on the port ('ss -ltnp \"sport = :$port\"' names it)? Stop it and start again." >&2
  return 1
}
