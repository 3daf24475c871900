#!/usr/bin/env bash
# Captures the exact text that Debian's Chromium and Firefox ESR hand to the handler of
# the keltamry-exercise scheme when a student clicks a KelTamry-EXERCISE:// link.
#   capture_handler_strings.sh [output file] [chromium|firefox ...]   (default: stdout, both)
# A temporary HOME registers a small handler (a desktop file and xdg-mime default) that
# appends its arguments to a file; a small web page on a loopback port shows one link
# at a time, as one big block, so that a click in the middle of the window is a click on
# the link; the browser runs under Xvfb (not headless) with a fresh profile that allows
# the scheme for the page's origin. xdotool clicks. Writes one line per link and browser:
#   <browser>  <link>  ->  <argument the handler got>
set -uo pipefail
. "$(dirname "$0")/browser_profile.sh"
OUT=${1:-}
shift || true
BROWSERS=("$@")
[ ${#BROWSERS[@]} -gt 0 ] || BROWSERS=(chromium firefox)
T=$(mktemp -d "${TMPDIR:-/tmp}/pravik-capture-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -- "$p" 2>/dev/null; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -9 -- "$p" 2>/dev/null; done
  [ -n "${PRAVIK_KEEP_TEST_DIR:-}" ] || rm -rf "$T"
}
trap cleanup EXIT
wait_for() { # wait_for <seconds> <command...>
  local n=$(($1 * 10))
  shift
  for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

PORT=$(free_port)
ORIGIN=http://127.0.0.1:$PORT
# The links a practice site may have: the plain one, https, a query string, a path with
# percent-escapes, Chinese text or a space, an upper-case host and scheme, the scheme in
# lower case, no path, a trailing slash, a fragment, no port, a user name.
LINKS=(
  "KelTamry-EXERCISE://$ORIGIN/launch/word"
  "KelTamry-EXERCISE://https://127.0.0.1:$PORT/launch/word"
  "KelTamry-EXERCISE://$ORIGIN/launch/word?mode=refused&msg=a%20b"
  "KelTamry-EXERCISE://$ORIGIN/launch/%E6%98%A5%E5%A4%A9"
  "KelTamry-EXERCISE://$ORIGIN/launch/春天"
  "KelTamry-EXERCISE://HTTP://LOCALHOST:$PORT/launch/Word"
  "KelTamry-EXERCISE://$ORIGIN/launch/a b"
  "keltamry-exercise://$ORIGIN/launch/word"
  "KelTamry-EXERCISE://$ORIGIN"
  "KelTamry-EXERCISE://$ORIGIN/launch/word/"
  "KelTamry-EXERCISE://$ORIGIN/launch/word#top"
  "KelTamry-EXERCISE://http://127.0.0.1/launch/word"
  "KelTamry-EXERCISE://http://user@127.0.0.1:$PORT/launch/word"
)

# The page: /?i=N shows link N as one block filling the window; a click on it moves on
# to link N+1 after a moment; the title names the index so the script knows what shows.
mkdir -p "$T/www"
python3 - "$T/www/links.json" "${LINKS[@]}" <<'PY'
import json, sys
open(sys.argv[1], "w").write(json.dumps(sys.argv[2:]))
PY
cat >"$T/www/index.html" <<'HTML'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>capture</title>
<style>html,body{margin:0;height:100%}a{display:block;width:100vw;height:100vh;font-size:20px}</style>
</head><body><a id="l" href="#">loading</a><script>
fetch('links.json').then(r => r.json()).then(links => {
  const i = Number(new URLSearchParams(location.search).get('i') || 0);
  const a = document.getElementById('l');
  if (i >= links.length) { document.title = 'capture done'; a.textContent = 'done'; a.removeAttribute('href'); return; }
  a.setAttribute('href', links[i]);
  a.textContent = links[i];
  document.title = 'capture ' + i;
  a.addEventListener('click', () => setTimeout(() => { location.search = '?i=' + (i + 1); }, 1500));
});
</script></body></html>
HTML
python3 -m http.server --bind 127.0.0.1 --directory "$T/www" "$PORT" >"$T/http.log" 2>&1 &
pids+=($!)
wait_for 10 python3 -c "import urllib.request; urllib.request.urlopen('$ORIGIN/')" 2>/dev/null || { echo "no web server"; exit 1; }

# The user's desktop: the handler and its registration.
export HOME=$T/home XDG_DATA_HOME=$T/home/.local/share XDG_CONFIG_HOME=$T/home/.config
export XDG_CACHE_HOME=$T/home/.cache XDG_RUNTIME_DIR=$T/home/runtime
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$T/handler.sh" <<EOS
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done >> "$T/captured.txt"
EOS
chmod +x "$T/handler.sh"
cat >"$XDG_DATA_HOME/applications/capture-handler.desktop" <<EOS
[Desktop Entry]
Type=Application
Name=Capture
Exec=$T/handler.sh %u
NoDisplay=true
MimeType=x-scheme-handler/keltamry-exercise;
EOS
xdg-mime default capture-handler.desktop x-scheme-handler/keltamry-exercise
update-desktop-database "$XDG_DATA_HOME/applications" 2>/dev/null
[ "$(xdg-mime query default x-scheme-handler/keltamry-exercise)" = capture-handler.desktop ] ||
  { echo "the handler is not registered"; exit 1; }

# The display: Xvfb picks a free number and does not reset when its last client leaves
# (a program that connects during a reset cannot open the display); a window manager
# so that windows get focus.
Xvfb -displayfd 3 -noreset -screen 0 1280x900x24 -nolisten tcp 3>"$T/display" 2>"$T/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$T/display" || { echo "no Xvfb"; exit 1; }
export DISPLAY=:$(head -n 1 "$T/display")
openbox >"$T/openbox.log" 2>&1 &
pids+=($!)
sleep 1

start_browser() { # start_browser <name>: starts it on the page, sets BPID
  browser_profile "$1" "$T/$1-profile" "$ORIGIN" || return 1
  "${browser_cmd[@]}" "$ORIGIN/?i=0" >"$T/$1.log" 2>&1 &
  BPID=$!
  pids+=("$BPID")
}
browser_window() { # the browser's window showing the page with the given title
  xdotool search --name "^$1" 2>/dev/null | head -n 1
}
has_window() { [ -n "$(browser_window "$1")" ]; }
more_lines_than() { [ "$(lines)" -gt "$1" ]; }
lines() { [ -f "$T/captured.txt" ] && wc -l <"$T/captured.txt" || echo 0; }

: >"$T/result.txt"
for b in "${BROWSERS[@]}"; do
  rm -f "$T/captured.txt"
  start_browser "$b" || { echo "# $b: not installed" >>"$T/result.txt"; continue; }
  version=$( { [ "$b" = chromium ] && chromium --version || firefox-esr --version; } 2>/dev/null | head -n 1)
  echo "# $version" >>"$T/result.txt"
  for i in "${!LINKS[@]}"; do
    if ! wait_for 60 has_window "capture $i"; then
      echo "$b  ${LINKS[$i]}  ->  (page not shown)" >>"$T/result.txt"
      break
    fi
    W=$(browser_window "capture $i")
    before=$(lines)
    sleep 1
    xdotool windowactivate --sync "$W" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$W")"
    xdotool mousemove --window "$W" $((WIDTH / 2)) $((HEIGHT / 2 + 40)) click 1
    if wait_for 15 more_lines_than "$before"; then
      got=$(sed -n "$((before + 1)),\$p" "$T/captured.txt")
      echo "$b  ${LINKS[$i]}  ->  $got" >>"$T/result.txt"
    else
      import -window root "$T/$b-$i.png" 2>/dev/null
      echo "$b  ${LINKS[$i]}  ->  (nothing handed over)" >>"$T/result.txt"
    fi
  done
  kill "$BPID" 2>/dev/null
  wait_for 10 bash -c "! kill -0 $BPID 2>/dev/null" || kill -9 "$BPID" 2>/dev/null
done
# The port is the only part of the text that changes from run to run.
if [ -n "$OUT" ]; then sed "s/$PORT/<port>/g" "$T/result.txt" >"$OUT"; else sed "s/$PORT/<port>/g" "$T/result.txt"; fi
