#!/usr/bin/env bash
# The exercises that matter, run by a user without root on the client as the install
# rules lay it out (a temporary root), started through the desktop's scheme handler
# (xdg-open) under Xvfb, each submitted in the toolbar by a scripted student:
#   the folder question, a Word question (a fake word processor registered by
#   pravik-admin), the browser question (the browser pravik-admin finds) and a
#   simulated-desktop question.
# After each normal end: the site has the score, the log shows the virtual drive made
# without a failure, the drive is gone, the change journal is empty and no start had
# anything to recover; at the end the administrator's recovery has nothing to restore.
# As root the student is the unprivileged user nobody.
#   installed_exercises_e2e.sh <build dir>
set -uo pipefail
. "$(dirname "$0")/installed_env.sh"
installed_begin "$1"

installed_install
installed_site
installed_display

# A word processor on the PATH for pravik-admin: it stays running like Writer until the
# client ends it, and writes down that it ran.
mkdir -p "$T/fakebin" "$T/shared"
chmod 777 "$T/shared"
cat >"$T/fakebin/lowriter" <<EOS
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done > "$T/shared/writer.args"
exec sleep 120
EOS
chmod 755 "$T/fakebin/lowriter"
echo "== pravik-admin register-defaults (the package runs it at installation)"
PATH=$T/fakebin:/usr/bin:/bin "$ROOT/bin/pravik-admin" register-defaults >"$T/admin.out" 2>&1
sed 's/^/   /' "$T/admin.out"
chmod -R a+rX "$MACHINE"

saved_browser_answer() { run_log | grep 'TfrmTool.SaveIEAns out' >/dev/null; }

installed_user student
check "the user is not root" test "$(as_user id -u)" != 0

# name  question id  what else shows that the question's program or window ran
questions=(
  "windows-folder 5001 folder"
  "word 6001 writer"
  "ie-browse 10001 browser"
  "windows-virtual 26001 desktop"
)
n=0
for row in "${questions[@]}"; do
  read -r name id sign <<<"$row"
  if [ "$sign" = browser ] && ! grep -q '^browser: /.*firefox' "$T/admin.out"; then
    echo "== $name: skipped, pravik-admin found no Firefox ESR to register as the browser"
    continue
  fi
  n=$((n + 1))
  echo "== $name"
  OUT_ALL=$OUT
  OUT=$OUT_ALL/$name
  mkdir -p "$OUT"
  mark_run
  as_user xdg-open "KelTamry-EXERCISE://$SITE/launch/$name" >"$T/xdg-open-$name.out" 2>&1 &
  pids+=($!)
  check "$name: the client posted to the launch address" \
    wait_for 60 grep -qs "^POST /launch/$name 200" "$T/requests.log"
  [ "$sign" = browser ] && check "$name: the registered browser (Firefox ESR) opened its window" \
    wait_for 60 has_window 'Mozilla Firefox$'
  check "$name: the student submits and the client ends" student_submits
  check "$name: the site received the score" \
    wait_for 10 bash -c "[ \$(grep -c '\"questionid\":\"$id\"' '$T/uploads.jsonl' 2>/dev/null) -ge 1 ]"
  check "$name: the client opened the analysis page" grep -qs "/analysis/$name/$n\$" "$T/shell-open.log"
  case $sign in
  folder) check "$name: the question folder was opened" grep -qs "$id" "$T/shell-open.log" ;;
  writer) check "$name: the registered word processor got the question's document" \
    grep -qs "/$id/春天.doc\$" "$T/shared/writer.args" ;;
  browser) check "$name: the client saved the browser's history as the answer" saved_browser_answer ;;
  desktop) check "$name: the simulated desktop was shown" test -f "$OUT/desktop.png" ;;
  esac
  check_clean_end "$name"
  OUT=$OUT_ALL
done
# The administrator's recovery after the clean ends: nothing of the runs is left.
as_user env QT_QPA_PLATFORM=offscreen "$ROOT/bin/pravik" --recover >"$T/recover.out" 2>&1
sed 's/^/   pravik --recover: /' "$T/recover.out"
check "pravik --recover after the clean ends has nothing to restore" grep -qx 'Nothing to restore.' "$T/recover.out"
client_log >"$OUT/client.log"
cp "$T/uploads.jsonl" "$T/requests.log" "$T/shell-open.log" "$OUT/" 2>/dev/null

if ((failures)); then
  echo "== $failures checks failed; the end of the client's log:"
  tail -n 40 "$OUT/client.log"
  exit 1
fi
echo "== all checks passed"
