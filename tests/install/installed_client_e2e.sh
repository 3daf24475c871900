#!/usr/bin/env bash
# The client installed into a temporary root, as the package installs it, started by
# the desktop through xdg-open of a KelTamry-EXERCISE:// address:
#   1. the package's scheme registration makes pravik.desktop the handler;
#   2. pravik-admin finds a word processor (a fake lowriter on PATH) and registers it;
#   3. xdg-open of a Word question's address starts the installed client, which posts
#      to the practice site and opens the question's document in the registered
#      program, given as a host path;
#   4. the client works in a program folder of the user's own inside the prefix, and
#      nothing is written into the installation; a second user gets a folder of their own.
#   installed_client_e2e.sh <build dir> [package.deb]
# With a package, its files are unpacked into the temporary root instead (dpkg-deb -x);
# the desktop file's program and the machine prefix then point into that root.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
DEB=${2:+$(realpath "$2")}
T=$(mktemp -d "${TMPDIR:-/tmp}/pravik-install-XXXXXX")
ROOT=$T/usr
failures=0
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  # The clients that xdg-open started: found by their executable in this root.
  for p in $(client_pids); do kill -9 "$p" 2>/dev/null; done
  [ -n "${PRAVIK_KEEP_TEST_DIR:-}" ] || rm -rf "$T"
}
trap cleanup EXIT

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
client_pids() {
  for d in /proc/[0-9]*; do
    [ "$(readlink "$d/exe" 2>/dev/null)" = "$ROOT/lib/pravik/prjPractice" ] && echo "${d#/proc/}"
  done
  return 0
}

MACHINE=$ROOT/var/lib/pravik
if [ -n "$DEB" ]; then
  echo "== unpacking $DEB into $T"
  dpkg-deb -x "$DEB" "$T" || exit 1
  sed -i "s|^Exec=/usr/bin/pravik|Exec=$ROOT/bin/pravik|" "$ROOT/share/applications/pravik.desktop"
  MACHINE=$T/var/lib/pravik
  export PRAVIK_MACHINE_PREFIX=$MACHINE
else
  echo "== installing into $ROOT"
  cmake --install "$BUILD" --prefix "$ROOT" >"$T/install.log" 2>&1 || { cat "$T/install.log"; exit 1; }
fi
check "the client is on the PATH of the installation" test -x "$ROOT/bin/pravik"
check "the installation is marked as installed" test -f "$ROOT/lib/pravik/pravik-install.ini"
check "the desktop file is valid" desktop-file-validate "$ROOT/share/applications/pravik.desktop"

# The package's registration (postinst) into this root's system folders.
mkdir -p "$T/etc/xdg"
"$ROOT/share/pravik/register-scheme.sh" add "$T/etc/xdg/mimeapps.list" "$ROOT/share/applications"
check "the scheme's default handler is listed for every user" \
  grep -qx 'x-scheme-handler/keltamry-exercise=pravik.desktop;' "$T/etc/xdg/mimeapps.list"
# What is installed, without the machine prefix (written by pravik-admin below, in var/
# of this root). The root's own time stamp is left out: making var/ changes it, and any
# entry the client would add or remove shows in the listing itself.
tree() { find "$ROOT" -mindepth 1 -path "$ROOT/var" -prune -o -exec stat -c '%n %s %Y' {} + | sort; }
tree >"$T/tree.before"

# A desktop session of one user, without any desktop environment: xdg-open's generic
# way, which needs a display name (the client itself draws offscreen).
user_env() { # user_env <name>: the environment of one user
  local h=$T/home-$1
  mkdir -p "$h/runtime" && chmod 700 "$h/runtime"
  export HOME=$h XDG_DATA_HOME=$h/.local/share XDG_CONFIG_HOME=$h/.config XDG_RUNTIME_DIR=$h/runtime
  export XDG_DATA_DIRS=$ROOT/share XDG_CONFIG_DIRS=$T/etc/xdg DISPLAY=:99
  unset PRAVIK_PREFIX PRAVIK_PROGRAM_DIR XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER
  export QT_QPA_PLATFORM=offscreen PRAVIK_SHELL_OPEN=$T/shell-open.sh
}
cat >"$T/shell-open.sh" <<EOS
#!/bin/sh
printf '%s\n' "\$*" >> "$T/shell-open.log"
EOS
chmod +x "$T/shell-open.sh"

user_env student1
check "xdg-mime names the client for the scheme" \
  test "$(xdg-mime query default x-scheme-handler/keltamry-exercise)" = pravik.desktop

# The practice site on a free loopback port.
"$BUILD/bin/practice-site" --host 127.0.0.1 --port 0 --questions "$BUILD/practice-questions" \
  --log "$T/requests.log" >"$T/site.out" 2>&1 &
pids+=($!)
wait_for 10 grep -q '^PRACTICE_SITE_URL=' "$T/site.out" || { cat "$T/site.out"; exit 1; }
SITE=$(sed -n 's/^PRACTICE_SITE_URL=//p' "$T/site.out")

# A word processor on the PATH: records its pid and arguments and whether its first
# argument is an existing file, then stays running.
mkdir -p "$T/fakebin"
cat >"$T/fakebin/lowriter" <<EOS
#!/bin/sh
echo \$\$ > "$T/writer.pid"
for a in "\$@"; do printf '%s\n' "\$a"; done > "$T/writer.args"
[ -f "\$1" ] && echo yes > "$T/writer.file-existed"
exec sleep 60
EOS
chmod +x "$T/fakebin/lowriter"

echo "== pravik-admin register-defaults (the package runs it at installation)"
PATH=$T/fakebin:/usr/bin:/bin "$ROOT/bin/pravik-admin" register-defaults | tee "$T/admin.out"
check "the word processor on PATH is registered for Word" grep -qx "word: $T/fakebin/lowriter" "$T/admin.out"
check "Word's App Paths entry names the wrapper" grep -q 'programs\\\\WINWORD.EXE"$' \
  "$MACHINE/registry/HKEY_LOCAL_MACHINE.reg"
check "the class open command of Word documents names the wrapper" grep -qF \
  '@="\"Z:'"$(printf '%s' "$MACHINE" | tr / '\\' | sed 's/\\/\\\\/g')"'\\programs\\WINWORD.EXE\" \"%1\""' \
  "$MACHINE/registry/HKEY_CLASSES_ROOT.reg"

echo "== xdg-open of a Word question's address"
xdg-open "KelTamry-EXERCISE://$SITE/launch/word" >"$T/xdg-open-1.out" 2>&1 &
pids+=($!)
check "the client posted to the launch address" wait_for 30 grep -qs '^POST /launch/word 200' "$T/requests.log"
check "the word processor was started" wait_for 30 test -s "$T/writer.args"
DOC=$(tail -n 1 "$T/writer.args" 2>/dev/null)
echo "   document argument: $DOC"
check "it got the question's document as a host path in the user's prefix" \
  bash -c "[[ '$DOC' == $XDG_DATA_HOME/pravik/*/6001/春天.doc ]]"
check "the document existed when it was opened" test -f "$T/writer.file-existed"
WRITER=$(cat "$T/writer.pid" 2>/dev/null)
check "the client knows the program as WINWORD.EXE" grep -q WINWORD.EXE "$XDG_DATA_HOME/pravik/procnames/$WRITER"

PF1="$XDG_DATA_HOME/pravik/drive_c/Program Files/Pravik"
check "the user's program folder is inside the prefix" test -d "$PF1"
check "its programs are links to the installed ones" \
  test "$(readlink "$PF1/prjPractice")" = "$ROOT/lib/pravik/prjPractice"
check "its Config.ini is the user's own copy, with the examinee number" \
  bash -c "[ ! -L '$PF1/Config.ini' ] && grep -q '^StuNO=[0-9]\{14\}' '$PF1/Config.ini'"
check "the question was fetched into its subjects folder" test -f "$PF1/subjects/Paper.xml"
check "the log is written there" test -s "$PF1/zovovozuz.log"
for p in $(client_pids); do kill -9 "$p"; done
[ -n "$WRITER" ] && kill "$WRITER" 2>/dev/null

echo "== a second user"
user_env student2
xdg-open "KelTamry-EXERCISE://$SITE/launch/windows-folder" >"$T/xdg-open-2.out" 2>&1 &
pids+=($!)
check "the second user's client posted to the launch address" \
  wait_for 30 grep -qs '^POST /launch/windows-folder 200' "$T/requests.log"
PF2="$XDG_DATA_HOME/pravik/drive_c/Program Files/Pravik"
check "the second user's client opened the question folder" wait_for 30 grep -qs 5001 "$T/shell-open.log"
check "the second user has a program folder of their own" \
  bash -c "grep -q '^StuNO=[0-9]\{14\}' '$PF2/Config.ini'"
check "the second user's log is their own" bash -c "grep -q 5001 '$PF2/zovovozuz.log' && ! grep -q 5001 '$PF1/zovovozuz.log'"
for p in $(client_pids); do kill -9 "$p"; done

tree >"$T/tree.after"
check "nothing was written into the installation" diff "$T/tree.before" "$T/tree.after"

if ((failures)); then
  echo "== $failures checks failed; the client's output:"
  cat "$T"/xdg-open-*.out
  exit 1
fi
echo "== all checks passed"
