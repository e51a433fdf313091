# A private X display with a window manager and a notification area, for the tests.
# Sourced; defines start_desktop_session and stop_desktop_session. A session that cannot
# start says why on the error stream and returns non-zero.

# Polls `$@` every 0.1 s for up to 30 s, which a busy machine may need; fails when it never
# succeeds.
desktop_wait_for() {
  for _ in $(seq 300); do
    "$@" >"$desktop_log/wait" 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Whether the process runs; one that ended is not reaped by a non-interactive shell at once,
# so its zombie does not count.
desktop_running() {
  grep -qv ') Z ' "/proc/$1/stat" 2>/dev/null
}

desktop_session_failed() {
  echo "desktop session: $*" >&2
  stop_desktop_session
  return 1
}

start_desktop_session() {
  desktop_log=$(mktemp -d)
  # Xvfb picks a free display itself and writes its number once it accepts clients, so
  # sessions started at the same moment never race for one.
  mkfifo "$desktop_log/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$desktop_log/display" \
    >"$desktop_log/xvfb" 2>&1 &
  XVFB_PID=$!
  display=$(timeout 30 head -n1 "$desktop_log/display" || true)
  if [ -z "$display" ]; then
    desktop_session_failed "Xvfb did not start: $(tail -n3 "$desktop_log/xvfb")"
    return 1
  fi
  export DISPLAY=":${display}"

  # A session bus of its own, so nothing autolaunches one that outlives the tests.
  # With --fork the address is printed only once the bus listens.
  dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$desktop_log/bus" 4>"$desktop_log/bus.pid" || {
    desktop_session_failed "dbus-daemon did not start"
    return 1
  }
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$desktop_log/bus")
  DBUS_PID=$(head -n1 "$desktop_log/bus.pid")
  export DBUS_SESSION_BUS_ADDRESS
  desktop_wait_for dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetId || {
    desktop_session_failed "the session bus does not answer: $(tail -n3 "$desktop_log/wait")"
    return 1
  }

  desktop_wait_for xdpyinfo || {
    desktop_session_failed "the display $DISPLAY does not answer: $(tail -n3 "$desktop_log/xvfb")"
    return 1
  }
  # Under load openbox has been seen to miss a display that had just answered and end at
  # once; it is started again, up to three times in all.
  for _ in 1 2 3; do
    openbox >>"$desktop_log/openbox" 2>&1 &
    OPENBOX_PID=$!
    desktop_wait_for sh -c '! grep -qv ") Z " "/proc/$1/stat" 2>/dev/null || xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
      - "$OPENBOX_PID" || true
    desktop_running "$OPENBOX_PID" && break
  done
  desktop_wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || {
    desktop_session_failed "openbox did not start: $(tail -n3 "$desktop_log/openbox")"
    return 1
  }
  trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 \
    >"$desktop_log/trayer" 2>&1 &
  TRAYER_PID=$!
  desktop_wait_for sh -c "xdotool search --pid $TRAYER_PID --onlyvisible ." || {
    desktop_session_failed "trayer did not start: $(tail -n3 "$desktop_log/trayer")"
    return 1
  }
  # GTK must not look for a Wayland compositor or an accessibility bus here.
  unset WAYLAND_DISPLAY
  export NO_AT_BRIDGE=1
}

stop_desktop_session() {
  for pid in ${TRAYER_PID:-} ${OPENBOX_PID:-} ${XVFB_PID:-} ${DBUS_PID:-}; do
    kill "$pid" 2>/dev/null || true
  done
  [ -n "${desktop_log:-}" ] && rm -rf "$desktop_log"
  return 0
}
