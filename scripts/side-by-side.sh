# Sourced by fuzz/run-all.sh and bench/run-all.sh: side_by_side <jobs> <command> <item>...
# runs "<command> <item>" for every item in the background, at most <jobs> at a time, and
# returns when all have ended. The command records its own verdict: a failing one does not
# stop the others.
side_by_side() {
  local jobs="$1" command="$2"
  shift 2
  local running=0 item
  for item in "$@"; do
    "$command" "$item" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait || true
}
