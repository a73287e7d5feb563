#!/bin/sh
# Runs one test with a private, throw-away home: HOME, the XDG folders and
# TMPDIR all point into a fresh temporary folder, and Qt draws offscreen.
# No test can read or write the real per-user folder or /etc/xdg. The XDG
# data folders (/usr/share/mime among them) are empty too: Qt then takes its
# own MIME database, read once per process, where the system's is read again
# for every icon a form loads.
root=$(mktemp -d "${TMPDIR:-/tmp}/zerak-test.XXXXXX") || exit 1
# Also when the run is stopped: a killed test leaves no home behind.
trap 'rm -rf "$root"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
mkdir -p "$root/home" "$root/config" "$root/configdirs" "$root/datadirs" "$root/runtime" "$root/tmp" "$root/data" "$root/cache"
chmod 700 "$root/runtime"
# Qt Test's watchdog keeps its deadline when it misses the short gap between
# one data row and the next, so a test of many quick rows is ended once its
# rows together pass the limit (300 s unless set). ctest's own time-out is the
# limit that counts; the watchdog, just below the longest of them, still
# prints where a hung test stood.
HOME="$root/home" \
XDG_CONFIG_HOME="$root/config" \
XDG_CONFIG_DIRS="$root/configdirs" \
XDG_DATA_HOME="$root/data" \
XDG_DATA_DIRS="$root/datadirs" \
XDG_CACHE_HOME="$root/cache" \
XDG_RUNTIME_DIR="$root/runtime" \
TMPDIR="$root/tmp" \
ZERAK_TEST_ROOT="$root" \
QTEST_FUNCTION_TIMEOUT="${QTEST_FUNCTION_TIMEOUT:-850000}" \
QT_QPA_PLATFORM=offscreen \
    "$@"
exit $?
