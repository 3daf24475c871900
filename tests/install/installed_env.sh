# Shared steps of the tests that use the client as the package installs it: sourced by
# the scripts of tests/install and tests/browser.
#   installed_begin <build dir>     a temporary folder T, cleaned up at the end
#   installed_install               the install rules into the temporary root T/usr and
#                                   (installed_register_scheme) the package's scheme
#                                   registration into T/etc/xdg
#   installed_site                  the practice site on a free port: SITE, its request
#                                   log T/requests.log and uploads T/uploads.jsonl
#   installed_display               Xvfb (a free display) with openbox: DISPLAY
#   installed_user NAME             the environment of one user whose HOME is in T; as
#                                   root the user's programs run as an unprivileged user
#   as_user CMD...                  runs CMD as that user
#   student_submits                 a scripted student on the display: leaves the
#                                   simulated desktop, presses Submit in the toolbar and
#                                   answers the prompts until the client ends
#   mark_run, check_clean_end       before a start, and after its normal end: the run's
#                                   log shows the virtual drive made without a failure
#                                   and nothing recovered at the start, the drive is
#                                   gone, the change journal has no open entry and no
#                                   empty examinee folder is left
# and check/wait_for/client_pids as helpers. Screenshots go to OUT (the test's output
# folder, kept).

installed_begin() {
  BUILD=$(cd "$1" && pwd)
  T=$(mktemp -d "${TMPDIR:-/tmp}/pravik-installed-XXXXXX")
  chmod 755 "$T"
  ROOT=$T/usr
  MACHINE=$ROOT/var/lib/pravik
  failures=0
  pids=()
  STUDENT_UID=
  OUT=${OUT:-$BUILD/test-output/$(basename "$0" .sh)}
  rm -rf "$OUT"
  mkdir -p "$OUT"
  trap installed_cleanup EXIT
}

installed_cleanup() {
  for p in $(client_pids); do kill -9 "$p" 2>/dev/null; done
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  # What the user's programs started, found by the user's HOME in their environment.
  [ -n "${STUDENT_UID:-}" ] && for p in $(pgrep -u "$STUDENT_UID" 2>/dev/null); do
    grep -qzs "^HOME=$T/" "/proc/$p/environ" && kill -9 "$p" 2>/dev/null
  done
  [ -n "${PRAVIK_KEEP_TEST_DIR:-}" ] || rm -rf "$T"
}

check() { # check <what> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
wait_for() { # wait_for <seconds> <command...>
  local n=$(($1 * 10))
  shift
  for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
client_pids() { # the installed clients that run now
  local d
  for d in /proc/[0-9]*; do
    [ "$(readlink "$d/exe" 2>/dev/null)" = "$ROOT/lib/pravik/prjPractice" ] && echo "${d#/proc/}"
  done
  return 0
}
no_client() { [ -z "$(client_pids)" ]; }
has_client() { [ -n "$(client_pids)" ]; }

installed_install() {
  echo "== installing into $ROOT"
  cmake --install "$BUILD" --prefix "$ROOT" >"$T/install.log" 2>&1 || { cat "$T/install.log"; exit 1; }
  installed_register_scheme
}
installed_register_scheme() { # what the package's postinst does, into T/etc/xdg
  mkdir -p "$T/etc/xdg"
  "$ROOT/share/pravik/register-scheme.sh" add "$T/etc/xdg/mimeapps.list" "$ROOT/share/applications"
}

installed_site() {
  "$BUILD/bin/practice-site" --host 127.0.0.1 --port 0 --questions "$BUILD/practice-questions" \
    --log "$T/requests.log" --record "$T/uploads.jsonl" "$@" >"$T/site.out" 2>&1 &
  pids+=($!)
  wait_for 10 grep -q '^PRACTICE_SITE_URL=' "$T/site.out" || { cat "$T/site.out"; exit 1; }
  SITE=$(sed -n 's/^PRACTICE_SITE_URL=//p' "$T/site.out")
}

installed_display() {
  # -noreset: a program that connects while the server resets (after its last client
  # left) cannot open the display.
  Xvfb -displayfd 3 -noreset -screen 0 1280x900x24 -nolisten tcp 3>"$T/display" 2>"$T/xvfb.log" &
  pids+=($!)
  wait_for 30 test -s "$T/display" || { echo "Xvfb did not start"; cat "$T/xvfb.log"; exit 1; }
  export DISPLAY=:$(head -n 1 "$T/display")
  # The first start of Xvfb on a machine can take several seconds (keymaps).
  wait_for 30 xdpyinfo >/dev/null 2>&1 || { echo "Xvfb does not answer on $DISPLAY"; exit 1; }
  openbox >"$T/openbox.log" 2>&1 &
  pids+=($!)
}

# The unprivileged user that the test's student is when the test runs as root.
student_uid() {
  if [ "$(id -u)" = 0 ]; then id -u nobody; else id -u; fi
}

installed_user() { # installed_user <name>
  local h=$T/home-$1
  mkdir -p "$h/runtime" && chmod 700 "$h/runtime"
  STUDENT_UID=$(student_uid)
  [ "$STUDENT_UID" = "$(id -u)" ] || chown -R "$STUDENT_UID:$(id -g "$STUDENT_UID" 2>/dev/null || echo "$STUDENT_UID")" "$h"
  export HOME=$h XDG_DATA_HOME=$h/.local/share XDG_CONFIG_HOME=$h/.config XDG_RUNTIME_DIR=$h/runtime
  export XDG_CACHE_HOME=$h/.cache XDG_DATA_DIRS=$ROOT/share XDG_CONFIG_DIRS=$T/etc/xdg
  export PRAVIK_SHELL_OPEN=$T/shell-open.sh
  unset PRAVIK_PREFIX PRAVIK_PROGRAM_DIR XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER QT_QPA_PLATFORM
  # What the client opens in "the browser" or "Explorer" (the question folder, the
  # analysis page) is written down instead.
  cat >"$T/shell-open.sh" <<EOS
#!/bin/sh
printf '%s\n' "\$*" >> "$T/shell-open.log"
EOS
  chmod 755 "$T/shell-open.sh"
  : >"$T/shell-open.log"
  chmod 666 "$T/shell-open.log"
}

as_user() { # as_user <command...>: as the student (setpriv keeps the environment)
  if [ "$STUDENT_UID" = "$(id -u)" ]; then
    "$@"
  else
    local gid
    gid=$(id -g "$STUDENT_UID" 2>/dev/null || echo "$STUDENT_UID")
    setpriv --reuid="$STUDENT_UID" --regid="$gid" --clear-groups -- "$@"
  fi
}

# The scripted student (window titles and places as the toolbar and prompts draw them).
x_window() { xdotool search --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(x_window "$1")" ]; }
x_shot() { import -window root "$OUT/$1.png" 2>/dev/null; }

student_submits() {
  local tool="" d p
  # The toolbar comes up after the downloads; a simulated-desktop question shows its
  # desktop first, which the student leaves with 退出当前操作题.
  for _ in $(seq 1 900); do
    no_client && { echo "the client ended before its toolbar showed"; return 1; }
    d=$(x_window '^操作题$')
    if [ -n "$d" ]; then
      sleep 2
      x_shot desktop
      local w
      w=$(xdotool getwindowgeometry "$d" | awk '/Geometry/{split($2,a,"x"); print a[1]}')
      xdotool mousemove --window "$d" $((380 + (w - 894) / 2 + 54)) 26 click 1
      sleep 1.5
      p=$(x_window 'Pravik提示信息')
      [ -n "$p" ] && xdotool mousemove --window "$p" 177 242 click 1 2>/dev/null
      sleep 2
      continue
    fi
    tool=$(x_window '^Pravik$')
    [ -n "$tool" ] && break
    sleep 0.1
  done
  [ -n "$tool" ] || { echo "the toolbar did not appear"; return 1; }
  sleep 3
  x_shot toolbar
  xdotool mousemove --window "$tool" 307 495 click 1
  sleep 1.5
  p=$(x_window 'Pravik提示信息')
  [ -n "$p" ] && { x_shot submit-question; xdotool mousemove --window "$p" 177 242 click 1 2>/dev/null; }
  # The engine grades, the client uploads and ends; its prompts are answered with OK.
  for _ in $(seq 1 450); do
    no_client && return 0
    p=$(x_window 'Pravik提示信息')
    if [ -n "$p" ]; then
      x_shot prompt
      xdotool mousemove --window "$p" 253 242 click 1 2>/dev/null
    fi
    sleep 0.2
  done
  echo "the client did not end within 90 s of the submission"
  return 1
}

# The user's prefix and the client's log there (written in GBK), as UTF-8 text.
user_prefix() { echo "$XDG_DATA_HOME/pravik"; }
client_log() { iconv -f GBK -t UTF-8 "$(user_prefix)/drive_c/Program Files/Pravik/zovovozuz.log" 2>/dev/null; }
# What this run wrote into the log: mark_run before the client starts.
mark_run() { RUN_MARK=$(client_log | wc -l); }
run_log() { client_log | tail -n +$((${RUN_MARK:-0} + 1)); }
drive_made() { # this run made its drive: the success line and no failure after it
  run_log | awk '/创建虚拟盘成功/ { ok = 1 } /创建虚拟盘失败/ { ok = 0 } END { exit !ok }'
}
journal_empty() { # every change journal of the user's prefix is empty (or absent)
  local j
  while IFS= read -r j; do [ -s "$j" ] && { echo "   open entries in $j:"; cat "$j"; return 1; }; done \
    < <(find "$(user_prefix)/drive_c" -name changes.journal 2>/dev/null)
  return 0
}
no_empty_examinee_folder() { # no empty D:\StuExamData\<N> left behind
  local left
  left=$(find "$(user_prefix)/drive_d/StuExamData" -mindepth 1 -maxdepth 1 -type d -name '[0-9]*' -empty 2>/dev/null)
  [ -z "$left" ] || { echo "   left behind: $left"; return 1; }
}
drive_y_gone() { [ ! -e "$(user_prefix)/dosdevices/y:" ] && [ ! -L "$(user_prefix)/dosdevices/y:" ]; }
nothing_recovered() { ! run_log | grep 'Recovery: restored' >/dev/null; }
check_clean_end() { # check_clean_end <what>
  check "$1: the log shows the virtual drive made, without a failure" drive_made
  check "$1: the start had nothing left from an earlier run to recover" nothing_recovered
  check "$1: the virtual drive is gone after the end" drive_y_gone
  check "$1: the change journal is empty after the end" journal_empty
  check "$1: no empty examinee folder is left behind" no_empty_examinee_folder
}
