#!/usr/bin/env bash
# Sets up everything on a fresh machine and builds, tests or demonstrates the client.
#   ./build.sh test   install what is missing, build with the sanitizers, run all tests
#   ./build.sh demo   install what is missing, build, run a sample exercise
#   ./build.sh build  install what is missing, build the development tree only
#   ./build.sh package       build the Debian package (build/package/pravik_*.deb)
#   ./build.sh install-user  build, and make this build folder's client the handler of
#                            KelTamry-EXERCISE:// addresses for the calling user
#   ./build.sh fuzz [seconds]  install clang if missing, build the fuzz targets, run each
#                     for the given time (default 60 s); a finding fails the command
#   ./build.sh fuzz-rate [seconds [target...]]  the long runs of the bytes targets (10
#                     million executions or the time, default 600 s), one target at a
#                     time on every core; prints executions and executions per second
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libzip-dev libcurl4-openssl-dev
          libcpp-httplib-dev libgtest-dev libgmock-dev googletest
          libqt6sql6-sqlite fonts-wqy-microhei xvfb xdotool x11-utils imagemagick zip unzip curl
          xdg-utils desktop-file-utils perl qt6-translations-l10n clang-format libxcb1-dev)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

configure_preset() { cmake --preset "$1" >/dev/null; }

build_preset() {
  configure_preset "$1"
  cmake --build --preset "$1" -j "$(jobs)"
}

# What the demo runs: the client, the practice site with its packaged questions, and
# the substitute programs the client starts (the scoring engine, the environment
# checker). The tests are not built for it.
DEMO_TARGETS=(prjPractice practice-site practice-questions scoring_engine EnvironCheckClient.exe)

# What the Debian package holds: the client, the substitute programs of its program
# folder and the administrator command.
PACKAGE_TARGETS=(prjPractice scoring_engine EnvironCheckClient.exe pravik-admin)

# timed <phase> <command...>: runs the command and notes how long the phase took.
PHASES=()
timed() {
  local phase=$1 start rc=0 ms
  shift
  start=$(date +%s%3N)
  "$@" || rc=$?
  ms=$(($(date +%s%3N) - start))
  PHASES+=("$(printf '%-14s %5d.%d s' "$phase" $((ms / 1000)) $((ms % 1000 / 100)))")
  printf '== %s took %d.%d s\n' "$phase" $((ms / 1000)) $((ms % 1000 / 100))
  return $rc
}
print_phases() {
  echo "== time per phase"
  printf '   %s\n' "${PHASES[@]}"
}

# The fuzz targets (fuzz/): clang with libFuzzer's runtime, and the symbolizer for
# readable findings.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)

# The real programs a student's PC has, which the end-to-end tests drive: the browsers
# that hand a clicked exercise link to the client, the office programs of the office
# questions (and their scripting bridge, which the tests use to edit a document as a
# student would), a window manager to test the toolbar's stacking under, and ss
# (iproute2) to see which ports a program listens on.
DESKTOP_PACKAGES=(chromium firefox-esr libreoffice-writer libreoffice-calc libreoffice-impress
                  python3-uno openbox libreoffice-l10n-zh-cn fonts-noto-cjk fonts-arphic-ukai
                  fonts-arphic-uming fonts-crosextra-carlito fonts-liberation2 mutter xwayland pipewire
                  wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-good
                  libreoffice-gtk3 qt6-wayland iproute2)
FUZZ_TARGETS=(fuzz_xml fuzz_xml_bytes fuzz_rtzt fuzz_launch fuzz_ini fuzz_ini_bytes fuzz_registry fuzz_registry_bytes
              fuzz_archive fuzz_archive_bytes fuzz_rtf fuzz_delimited fuzz_base64_gbk fuzz_office fuzz_office_bytes
              fuzz_docname)

# fuzz_run <seconds>: builds the fuzz targets, runs each on its regression inputs
# (fuzz/repro/<target>) and then fuzzes it for the given time from its seeds
# (fuzz/corpus/<target>) and the inputs kept from earlier runs (build/fuzz/corpus/).
# Prints executions, coverage and findings per target; false when anything was found.
fuzz_run() {
  local seconds=$1 t rc=0 out log asan execs cov findings passed=0 failed=0
  configure_preset fuzz
  cmake --build --preset fuzz -j "$(jobs)"
  out=build/fuzz/runs
  mkdir -p "$out"
  export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  printf '== fuzzing %d s per target\n' "$seconds"
  printf '   %-16s %12s %9s %9s  %s\n' target executions coverage features findings
  for t in "${FUZZ_TARGETS[@]}"; do
    log=$out/$t.log
    asan="detect_leaks=1"
    # libzip has no frame pointers: the full unwinder lets the one libzip leak be
    # suppressed by its function (fuzz/lsan.supp).
    [ "$t" = fuzz_archive ] && asan+=":fast_unwind_on_malloc=0"
    mkdir -p "build/fuzz/corpus/$t" "$out/findings-$t"
    findings=""
    if compgen -G "fuzz/repro/$t/*" >/dev/null &&
       ! ASAN_OPTIONS=$asan "build/fuzz/fuzz/$t" "fuzz/repro/$t"/* >"$out/$t.repro.log" 2>&1; then
      findings="regression input fails (see $out/$t.repro.log)"
    fi
    ASAN_OPTIONS=$asan "build/fuzz/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
      -rss_limit_mb=2048 -artifact_prefix="$out/findings-$t/" "build/fuzz/corpus/$t" "fuzz/corpus/$t" \
      >"$log" 2>&1 || findings="${findings:+$findings; }$(ls "$out/findings-$t" | head -3 | tr '\n' ' ')(see $log)"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
    printf '   %-16s %12s %9s %9s  %s\n' "$t" "${execs:-?}" "$(cut -d' ' -f2 <<<"${cov:-? ? ? ?}")" \
      "$(cut -d' ' -f4 <<<"${cov:-? ? ? ?}")" "${findings:-none}"
    if [ -z "$findings" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); rc=1; fi
  done
  echo "fuzz: $passed passed, $failed failed"
  return $rc
}

# fuzz_rate <seconds> [target...]: the long runs of the readers' bytes targets, one target at a time
# on every core (one libFuzzer worker a core, sharing the kept inputs), up to 10 million
# executions in all or the given time, from the kept inputs. The options are those of
# CONTRIBUTING's long run. Prints the table (the executions of all workers) and the load
# before and after; false when a run found anything.
FUZZ_RATE_TARGETS=(fuzz_ini_bytes fuzz_registry_bytes fuzz_archive_bytes fuzz_xml_bytes fuzz_office_bytes)
# No allocation stacks (run a finding again without the options to see them), and a
# quarantine of freed memory of 2 MB instead of 256 MB. An execution of these targets
# allocates under 400 KB (measured with -trace_malloc=1 on the largest kept inputs and on
# 4 KB inputs made to allocate most), so whatever it frees is still held when it ends and
# a use after free within it is caught as before; the targets keep nothing from one
# execution to the next. The allocator then hands out memory that is still in the
# cache: the registry target ran 1.5 times as fast.
FUZZ_RATE_ASAN=detect_leaks=1:malloc_context_size=0:quarantine_size_mb=2:thread_local_quarantine_size_kb=64
fuzz_rate() {
  local seconds=$1 root=$PWD out=$PWD/build/fuzz/runs t w rc=0 execs start secs workers
  shift
  [ $# -eq 0 ] || FUZZ_RATE_TARGETS=("$@")
  workers=$(jobs)
  configure_preset fuzz
  cmake --build --preset fuzz -j "$workers" --target "${FUZZ_RATE_TARGETS[@]}"
  mkdir -p "$out"
  export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  echo "== before: $(uptime)"
  printf '   %-20s %8s %12s %8s %10s\n' target workers executions seconds "per second"
  for t in "${FUZZ_RATE_TARGETS[@]}"; do
    mkdir -p "build/fuzz/corpus/$t" "$out/findings-$t" "$out/$t.workers"
    rm -f "$out/$t.workers"/fuzz-*.log
    start=$(date +%s)
    # Each worker writes its log as fuzz-<n>.log in the folder it starts in.
    (cd "$out/$t.workers" && ASAN_OPTIONS=$FUZZ_RATE_ASAN \
      "$root/build/fuzz/fuzz/$t" -jobs="$workers" -workers="$workers" -runs=$((10000000 / workers)) \
      -max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=2048 \
      -artifact_prefix="$out/findings-$t/" "$root/build/fuzz/corpus/$t" "$root/fuzz/corpus/$t" \
      >"$out/$t.rate.log" 2>&1) || rc=1
    secs=$(($(date +%s) - start))
    execs=0
    for w in "$out/$t.workers"/fuzz-*.log; do
      execs=$((execs + $(sed -n 's/^stat::number_of_executed_units: *//p' "$w" | tail -1 | grep . || echo 0)))
    done
    printf '   %-20s %8s %12s %8s %10s\n' "$t" "$workers" "$execs" "$secs" \
      "$( [ "$secs" -gt 0 ] && echo $((execs / secs)) || echo ?)"
  done
  echo "== after: $(uptime)"
  return $rc
}

cmd=${1:-test}
shift || true
case "$cmd" in
  test)
    PACKAGES+=("${FUZZ_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}")
    install_missing
    build_preset ci
    (cd build/ci && ctest --output-on-failure -j "$(jobs)" "$@")
    # The short fuzz pass: every regression input, and each target briefly.
    fuzz_run 20
    ;;
  fuzz)
    PACKAGES+=("${FUZZ_PACKAGES[@]}")
    timed "install check" install_missing
    rc=0
    timed fuzz fuzz_run "${1:-60}" || rc=$?
    print_phases
    exit $rc
    ;;
  fuzz-rate)
    PACKAGES+=("${FUZZ_PACKAGES[@]}")
    install_missing
    fuzz_rate "${1:-600}" "${@:2}"
    ;;
  build)
    install_missing
    build_preset dev
    ;;
  demo)
    timed "install check" install_missing
    timed configure configure_preset dev
    timed build cmake --build --preset dev -j "$(jobs)" --target "${DEMO_TARGETS[@]}"
    rc=0
    timed run tools/demo.sh build/dev "$@" || rc=$?
    print_phases
    exit $rc
    ;;
  package)
    install_missing
    configure_preset package
    cmake --build --preset package -j "$(jobs)" --target "${PACKAGE_TARGETS[@]}"
    (cd build/package && cpack -G DEB)
    ls -l build/package/*.deb
    ;;
  install-user)
    install_missing
    configure_preset dev
    cmake --build --preset dev -j "$(jobs)" --target "${DEMO_TARGETS[@]}" pravik-admin
    apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
    mkdir -p "$apps"
    sed "s|@PRAVIK_EXEC@|$PWD/build/dev/bin/prjPractice|" packaging/pravik.desktop.in >"$apps/pravik.desktop"
    packaging/register-scheme.sh add "${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list" "$apps"
    echo "== KelTamry-EXERCISE:// addresses now start $PWD/build/dev/bin/prjPractice ($apps/pravik.desktop)"
    ;;
  *)
    echo "usage: $0 test|demo|build|package|install-user|fuzz [seconds]|fuzz-rate [seconds]" >&2
    exit 2
    ;;
esac
