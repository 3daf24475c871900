#!/usr/bin/env bash
# A student clicks an exercise link of the practice site in a real browser:
#   browser_click_e2e.sh <build dir> chromium|firefox
# The client installed into a temporary root is the scheme's handler of a temporary
# user HOME (the package's desktop file and registration); the site's index opens in
# the browser under Xvfb (not headless) with a fresh profile that lets the site's
# origin open keltamry-exercise: links; xdotool clicks the folder question's link; the
# installed client starts from what the browser hands over, a scripted student submits
# in the toolbar, and the site receives the score. Screenshots of the browser and the
# toolbar stay in <build dir>/test-output/<browser>-click/.
# Exits 77 (skipped) only when the browser is not installed.
set -uo pipefail
WHICH=$2
case $WHICH in
chromium) command -v chromium >/dev/null || { echo "SKIP: chromium is not installed"; exit 77; } ;;
firefox) command -v firefox-esr >/dev/null || { echo "SKIP: firefox-esr is not installed"; exit 77; } ;;
*) echo "usage: $0 <build dir> chromium|firefox" >&2; exit 2 ;;
esac
SAMPLE=windows-folder
OUT=$(cd "$1" && pwd)/test-output/$WHICH-click
. "$(dirname "$0")/../install/installed_env.sh"
. "$(dirname "$0")/browser_profile.sh"
installed_begin "$1"
started=$(date +%s)

installed_install
installed_site
installed_display
installed_user student
check "the browser finds the installed client for the scheme" \
  test "$(as_user xdg-mime query default x-scheme-handler/keltamry-exercise)" = pravik.desktop

# A fresh profile of the browser that lets the site's origin open the scheme.
PROFILE=$HOME/profile-$WHICH
browser_profile "$WHICH" "$PROFILE" "$SITE"
chown -R "$STUDENT_UID" "$PROFILE"

echo "== the site's index in $WHICH"
# /#NAME: the index with NAME's link drawn over the whole window.
as_user "${browser_cmd[@]}" "$SITE/#$SAMPLE" >"$T/browser.log" 2>&1 &
pids+=($!)
check "the browser shows the index" wait_for 90 has_window '^练习题'
W=$(x_window '^练习题')
sleep 2
x_shot browser
echo "== the student clicks the link"
xdotool windowactivate --sync "$W" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$W")"
xdotool mousemove --window "$W" $((WIDTH / 2)) $((HEIGHT / 2 + 40)) click 1
check "the installed client started" wait_for 30 has_client
# What the browser handed over: the client's arguments, read while it runs.
for p in $(client_pids); do tr '\0' '\n' <"/proc/$p/cmdline" | tail -n +2; done >"$OUT/client-args.txt" 2>/dev/null
echo "   the client's arguments: $(cat "$OUT/client-args.txt")"
check "it got the address the way the browser hands it over" \
  grep -qx "keltamry-exercise://http//127.0.0.1:[0-9]*/launch/$SAMPLE" "$OUT/client-args.txt"
check "the client posted to the question's launch address" \
  wait_for 30 grep -qs "^POST /launch/$SAMPLE 200" "$T/requests.log"
check "the student submits and the client ends" student_submits
check "the site received the score" grep -qs '"questionid":"5001"' "$T/uploads.jsonl"
check "the client opened the analysis page" grep -qs "/analysis/$SAMPLE/1" "$T/shell-open.log"
check_clean_end "$SAMPLE"
PF="$XDG_DATA_HOME/pravik/drive_c/Program Files/Pravik"
cp "$PF/zovovozuz.log" "$OUT/client.log" 2>/dev/null
cp "$T/uploads.jsonl" "$T/requests.log" "$OUT/" 2>/dev/null
echo "== $WHICH: $(($(date +%s) - started)) s"
if ((failures)); then
  echo "== $failures checks failed; the browser's output (end):"
  tail -n 20 "$T/browser.log"
  exit 1
fi
echo "== all checks passed"
