# A private X display with a window manager and a notification area, for the tests.
# Sourced; defines start_desktop_session and stop_desktop_session.

start_desktop_session() {
  display=91
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
  done
  export DISPLAY=":${display}"
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  openbox >/dev/null 2>&1 &
  OPENBOX_PID=$!
  trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
  TRAYER_PID=$!
  # A session bus of its own, so nothing autolaunches one that outlives the tests.
  bus_file=$(mktemp)
  dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$bus_file" 4>"$bus_file.pid"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bus_file")
  DBUS_PID=$(head -n1 "$bus_file.pid")
  rm -f "$bus_file" "$bus_file.pid"
  export DBUS_SESSION_BUS_ADDRESS
  sleep 0.5
  # GTK must not look for a Wayland compositor or an accessibility bus here.
  unset WAYLAND_DISPLAY
  export NO_AT_BRIDGE=1
}

stop_desktop_session() {
  kill "$TRAYER_PID" "$OPENBOX_PID" "$XVFB_PID" "$DBUS_PID" 2>/dev/null || true
}
