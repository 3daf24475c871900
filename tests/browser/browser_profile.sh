# A fresh profile of a real browser that lets one origin open keltamry-exercise: links
# without asking (what the administrator's policies do on a school's PCs). Sourced.
#   browser_profile chromium|firefox <profile dir> <origin>
# Sets browser_cmd: the browser's command line with that profile, a window at the top
# left of 1200x850; the address to open goes after it. Returns 1 when the browser is not
# installed.
browser_profile() {
  local which=$1 dir=$2 origin=$3 bin
  mkdir -p "$dir"
  case $which in
  chromium)
    bin=$(command -v chromium) || return 1
    mkdir -p "$dir/Default"
    cat >"$dir/Default/Preferences" <<EOS
{"protocol_handler":{"allowed_origin_protocol_pairs":{"$origin":{"keltamry-exercise":true}}},
 "browser":{"has_seen_welcome_page":true}}
EOS
    # The sandbox needs user namespaces or root's setuid helper, neither of which a
    # test machine may have; the test is about the link, not the sandbox.
    browser_cmd=("$bin" --no-sandbox --user-data-dir="$dir" --no-first-run --no-default-browser-check
      --password-store=basic --disable-features=Translate --window-position=0,0 --window-size=1200,850)
    ;;
  firefox)
    bin=$(command -v firefox-esr) || return 1
    cat >"$dir/user.js" <<EOS
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("security.external_protocol_requires_permission", false);
user_pref("network.protocol-handler.external.keltamry-exercise", true);
user_pref("network.protocol-handler.warn-external.keltamry-exercise", false);
EOS
    # The scheme goes to the desktop's default handler without asking.
    cat >"$dir/handlers.json" <<EOS
{"defaultHandlersVersion":{},"mimeTypes":{},"schemes":{"keltamry-exercise":{"action":4,"ask":false}}}
EOS
    browser_cmd=("$bin" --profile "$dir" --no-remote --new-instance --width 1200 --height 850)
    ;;
  *) return 2 ;;
  esac
}
