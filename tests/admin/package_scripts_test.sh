#!/bin/bash
# The package's maintainer scripts on a temporary root: an installation followed by a
# purge leaves the desktop's list of default applications as it was (or no list when
# there was none) and no file of ours under /etc or /var/lib.
#   package_scripts_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

# The scripts with every system path moved below $root; the administrator command is
# a stand-in that records its calls and writes a policy as the real one does.
prepare() {
  root=$work/root
  rm -rf "$root"
  mkdir -p "$root/etc/xdg" "$root/usr/lib/pravik" "$root/usr/share/pravik" "$root/usr/share/applications" "$root/etc/chromium/policies/managed"
  cp "$src/packaging/register-scheme.sh" "$root/usr/share/pravik/"
  cat >"$root/usr/lib/pravik/pravik-admin" <<ADMIN
#!/bin/sh
echo "\$*" >>"$root/admin-calls"
case "\$*" in
  "site --refresh") [ -f "$root/etc/pravik/site.ini" ] && echo '{}' >"$root/etc/chromium/policies/managed/pravik.json" ;;
  "site --clear-policies") rm -f "$root/etc/chromium/policies/managed/pravik.json" ;;
  site) [ -f "$root/etc/pravik/site.ini" ] || exit 1 ;;
esac
exit 0
ADMIN
  chmod +x "$root/usr/lib/pravik/pravik-admin"
  for s in postinst prerm postrm; do
    sed -e "s#/etc/#$root/etc/#g" -e "s#/var/lib/pravik#$root/var/lib/pravik#g" \
        -e "s#/usr/#$root/usr/#g" "$src/packaging/$s" >"$work/$s"
  done
}

check() { # name, command...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; fails=$((fails + 1)); fi
}

install_and_purge() {
  sh "$work/postinst" configure 2>/dev/null
  grep -q '^x-scheme-handler/keltamry-exercise=pravik.desktop;$' "$root/etc/xdg/mimeapps.list" || return 1
  sh "$work/prerm" remove
  sh "$work/postrm" remove
  sh "$work/postrm" purge
}

# Row: no list before the installation.
prepare
check "no_list_before: installed and purged" install_and_purge
check "no_list_before: no list left" test ! -e "$root/etc/xdg/mimeapps.list"
check "no_list_before: no machine folder left" test ! -e "$root/var/lib/pravik"

# Row: a list with a section of its own.
prepare
printf '[Default Applications]\ntext/html=firefox-esr.desktop;\n\n[Added Associations]\nimage/png=gimp.desktop;\n' >"$root/etc/xdg/mimeapps.list"
cp "$root/etc/xdg/mimeapps.list" "$work/before"
check "list_with_section: installed and purged" install_and_purge
check "list_with_section: list as it was" cmp -s "$work/before" "$root/etc/xdg/mimeapps.list"

# Row: a list without the section that the installation adds.
prepare
printf '[Added Associations]\nimage/png=gimp.desktop;\n' >"$root/etc/xdg/mimeapps.list"
cp "$root/etc/xdg/mimeapps.list" "$work/before"
check "list_without_section: installed and purged" install_and_purge
check "list_without_section: list as it was" cmp -s "$work/before" "$root/etc/xdg/mimeapps.list"

# Row: a school site was set: its policy goes with the removal, the site with the purge.
prepare
mkdir -p "$root/etc/pravik"
printf '[LOCAL]\nWebUrl=https://school.example\n' >"$root/etc/pravik/site.ini"
sh "$work/postinst" configure 2>/dev/null
check "site_set: policy written at configure" test -f "$root/etc/chromium/policies/managed/pravik.json"
sh "$work/prerm" upgrade
check "site_set: policy kept over an upgrade" test -f "$root/etc/chromium/policies/managed/pravik.json"
sh "$work/prerm" remove; sh "$work/postrm" remove
check "site_set: policy gone with the removal" test ! -e "$root/etc/chromium/policies/managed/pravik.json"
check "site_set: site kept by a removal" test -f "$root/etc/pravik/site.ini"
sh "$work/postrm" purge
check "site_set: site gone with the purge" test ! -e "$root/etc/pravik"

# Row: a fresh installation without a site says how to set one.
prepare
msg=$(sh "$work/postinst" configure 2>&1 >/dev/null)
check "no_site: the installation asks for the site" grep -q "pravik-admin site URL" <<<"$msg"

[ "$fails" -eq 0 ]
