#!/bin/sh
# Runs a command on a private session bus with a throw-away GNOME Keyring, unlocked with a
# throw-away password, in a home folder of its own that is removed afterwards.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run \
    dbus-run-session -- sh -c '
        mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
        printf "throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        exec "$@"' sh "$@"
