#!/bin/sh
# Makes pravik.desktop the default handler of KelTamry-EXERCISE:// addresses, or
# removes that again:
#   register-scheme.sh add|remove MIMEAPPS_LIST [APPLICATIONS_DIR]
# MIMEAPPS_LIST is the mimeapps.list to change (/etc/xdg/mimeapps.list for every
# user, $XDG_CONFIG_HOME/mimeapps.list for one); the desktop database of
# APPLICATIONS_DIR (the folder of pravik.desktop) is refreshed when given.
# Both spellings of the scheme are listed: browsers ask for the lower-case type,
# xdg-open asks with the letter case of the address.
set -e
mode=$1 list=$2 apps=${3:-}
[ -n "$mode" ] && [ -n "$list" ] || { echo "usage: $0 add|remove MIMEAPPS_LIST [APPLICATIONS_DIR]" >&2; exit 2; }
types="x-scheme-handler/keltamry-exercise x-scheme-handler/KelTamry-EXERCISE"

mkdir -p "$(dirname "$list")"
[ -f "$list" ] || : >"$list"
tmp=$(mktemp "$list.XXXXXX")
awk -v types="$types" -v mode="$mode" '
  BEGIN { n = split(types, t, " "); for (i = 1; i <= n; i++) ours[t[i] "="] = 1 }
  function add() { for (i = 1; i <= n; i++) print t[i] "=pravik.desktop;"; added = 1 }
  {
    for (p in ours) if (index($0, p) == 1) next
    print
    if (mode == "add" && $0 == "[Default Applications]" && !added) add()
  }
  END { if (mode == "add" && !added) { print "[Default Applications]"; add() } }
' "$list" >"$tmp"
chmod 644 "$tmp"
mv "$tmp" "$list"
if [ -n "$apps" ] && command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$apps" || true
fi
