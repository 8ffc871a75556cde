#!/bin/sh
# Runs a test program on its own X server (Xvfb) in a D-Bus session with IBus and the Anthy engine in
# hiragana mode. Exits 77 (skipped) when a piece is not installed or the engine does not start.
test_program=$1
# The engine is a Python program for the system's Python.
PATH=/usr/bin:/bin:$PATH
export PATH
for tool in Xvfb dbus-run-session ibus-daemon ibus xdotool gsettings; do
  command -v $tool >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f /usr/share/ibus/component/anthy.xml ] || { echo "skipped: ibus-anthy is not installed"; exit 77; }
if [ -z "$AQUA_IBUS_INNER" ]; then
  AQUA_IBUS_INNER=1 exec dbus-run-session -- sh "$0" "$@"
fi

# The X server picks a free display and writes its number.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
for i in 1 2 3 4 5 6 7 8 9 10; do [ -s "$number_file" ] && break; sleep 0.5; done
export DISPLAY=":$(cat "$number_file")"
rm -f "$number_file"
sleep 1
ibus write-cache 2>/dev/null
ibus-daemon -d -x -r -n none 2>/dev/null
sleep 3
gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0
ibus engine anthy
if [ "$(ibus engine 2>/dev/null)" != anthy ]; then
  echo "skipped: the Anthy engine does not start"
  ibus exit; kill $xvfb; exit 77
fi
AQUA_IBUS_SESSION=1 SDL_VIDEODRIVER=x11 "$test_program"
status=$?
ibus exit
kill $xvfb
exit $status
