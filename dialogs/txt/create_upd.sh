#!/bin/bash
# Builds a firmware image of chosen parts of this device's installation.
# The image is a gzip-compressed tar of the folder "update" holding
# "update.sh" and "update.tar"; installing it unpacks it at "/" and sources
# "/update/update.sh". Exits non-zero, with the reason on standard error,
# as soon as a step fails; nothing half-built is left as the image.

FIRMWAREPATH=/fw.bin
UPDATEDIR=/update

fail() {
    echo "$1" >&2
    rm -f "$FIRMWAREPATH"
    exit 1
}

APP=0
NET=0
INIT=0
SPECTRA=0
CMDS=0
WITHMODEL=0
MODELNO=""

while getopts "anism:c" opt; do
    case $opt in
    a) APP=1 ;;
    n) NET=1 ;;
    i) INIT=1 ;;
    s) SPECTRA=1 ;;
    c) CMDS=1 ;;
    m)
        WITHMODEL=1
        MODELNO="$OPTARG"
        ;;
    *)
        echo "usage: create_upd.sh [-a] [-n] [-i] [-s] [-c] [-m modelno]" >&2
        exit 1
        ;;
    esac
done

if [ "$WITHMODEL" = 1 ] && [ -z "$MODELNO" ]; then
    echo "err" >&2
    exit 1
fi

mkdir -p "$UPDATEDIR" || fail "cannot create $UPDATEDIR"

# Sourced by the installing shell: "return" ends it with a failure.
{
    echo ""
    echo "#!/bin/sh"
    echo "systemctl stop zerak.service"
    echo "sleep 2"
    echo "killall Zerak 2>/dev/null"
    echo "[ -d /vesk/spectra ] || mkdir -p /vesk/spectra || return 1"
    for old in MR teach; do
        echo "if [ -d /vesk/$old ]; then cp -a /vesk/$old/. /vesk/spectra/ && rm -rf /vesk/$old || return 1; fi"
    done
    if [ "$NET" = 1 ]; then
        echo "rm -f /vesk/net/*"
    else
        echo ""
    fi
    echo "tar -mxvf $UPDATEDIR/update.tar -C / || return 1"
    echo "/bin/chmod +x /vesk/cmds/*.sh 2>/dev/null"
    echo "for hook in /vesk/cmds/upd_*; do [ -e \"\$hook\" ] || continue; /bin/bash \"\$hook\" || return 1; done"
} >"$UPDATEDIR/update.sh" || fail "cannot write $UPDATEDIR/update.sh"

rm -f "$FIRMWAREPATH" "$UPDATEDIR/update.tar"

OLDMODEL=""
if [ "$WITHMODEL" = 1 ]; then
    OLDMODEL=$(cat /vesk/modelno 2>/dev/null)
    echo "$MODELNO" >/vesk/modelno || fail "cannot write /vesk/modelno"
fi

ITEMS=()
if [ "$APP" = 1 ]; then
    ITEMS+=(vesk/Zerak vesk/prepare.sh vesk/pruhomer.p vesk/prumover.p vesk/prureadout.p vesk/prustepper.p)
fi
[ "$INIT" = 1 ] && ITEMS+=(vesk/init_dv.xml)
[ "$NET" = 1 ] && ITEMS+=(vesk/vesk.xml vesk/net)
[ "$WITHMODEL" = 1 ] && ITEMS+=(vesk/modelno)
[ "$CMDS" = 1 ] && ITEMS+=(vesk/cmds)
[ "$SPECTRA" = 1 ] && ITEMS+=(vesk/spectra)

if [ ${#ITEMS[@]} -eq 0 ]; then
    fail "nothing to pack"
fi

tar -C / -cvf "$UPDATEDIR/update.tar" "${ITEMS[@]}"
PACKED=$?

# The device keeps its own model number.
if [ "$WITHMODEL" = 1 ] && [ -n "$OLDMODEL" ]; then
    echo "$OLDMODEL" >/vesk/modelno
fi

if [ $PACKED -ne 0 ]; then
    rm -Rf "${UPDATEDIR:?}"/*
    fail "packing the update failed"
fi

if ! tar -C / -cvzf "$FIRMWAREPATH" update; then
    rm -Rf "${UPDATEDIR:?}"/*
    fail "packing the image failed"
fi

rm -Rf "${UPDATEDIR:?}"/*
echo "Update created successfull!"
