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
DEB=${2:+$(realpath "$2")}
. "$(dirname "$0")/installed_env.sh"
installed_begin "$1"

if [ -n "$DEB" ]; then
  echo "== unpacking $DEB into $T"
  dpkg-deb -x "$DEB" "$T" || exit 1
  sed -i "s|^Exec=/usr/bin/pravik|Exec=$ROOT/bin/pravik|" "$ROOT/share/applications/pravik.desktop"
  MACHINE=$T/var/lib/pravik
  export PRAVIK_MACHINE_PREFIX=$MACHINE
else
  installed_install
fi
check "the client is on the PATH of the installation" test -x "$ROOT/bin/pravik"
check "the installation is marked as installed" test -f "$ROOT/lib/pravik/pravik-install.ini"
check "the desktop file is valid" desktop-file-validate "$ROOT/share/applications/pravik.desktop"

# The package's registration (postinst) into this root's system folders.
[ -z "$DEB" ] || installed_register_scheme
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
  installed_user "$1"
  export DISPLAY=:99 QT_QPA_PLATFORM=offscreen
}

user_env student1
check "xdg-mime names the client for the scheme" \
  test "$(xdg-mime query default x-scheme-handler/keltamry-exercise)" = pravik.desktop

# The practice site on a free loopback port.
installed_site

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
check "the word processor on PATH is registered for Word" grep -qxF "word: $T/fakebin/lowriter (versions 1,2,3,4,5)" "$T/admin.out"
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
