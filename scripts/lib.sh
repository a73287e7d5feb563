# Shared by the scripts: package installation and the private networks.
# shellcheck shell=bash

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Runs a command as one named phase and prints how long it took. With
# ZERAK_PHASE_LOG naming a file, also adds "name<TAB>seconds<TAB>status" to
# it, so scripts/test can sum up the phases of its children too. Returns the
# command's status.
phase() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    local took=$((SECONDS - start))
    echo "== $name: ${took} s$([ $status = 0 ] || echo ", failed ($status)")"
    if [ -n "${ZERAK_PHASE_LOG:-}" ]; then
        printf '%s\t%s\t%s\n' "$name" "$took" "$status" >> "$ZERAK_PHASE_LOG"
    fi
    return $status
}

# The phases of ZERAK_PHASE_LOG as a table, with the total.
phase_summary() {
    [ -s "${ZERAK_PHASE_LOG:-}" ] || return 0
    echo "== time per phase"
    awk -F'\t' '{ printf "  %-52s %5d s%s\n", $1, $2, ($3 == 0 ? "" : "  (failed)"); total += $2 }
        END { printf "  %-52s %5d s\n", "total", total }' "$ZERAK_PHASE_LOG"
}

# Sources to a unity source in the trees these scripts build. Each unity
# source repeats the work the Qt headers leave to every compiler run (the
# pending template instantiations, their code and its instrumentation), so
# on a few cores a few large ones build in far less time (measured on 3
# cores: the sanitizer tree with 32 sources to one took a quarter less CPU
# time than with 8); on more cores, smaller ones keep every core busy.
unity_batch=(-DZERAK_UNITY_BATCH=8 -DZERAK_TEST_UNITY_BATCH=8)
if [ "$(nproc)" -le 4 ]; then
    unity_batch=(-DZERAK_UNITY_BATCH=32 -DZERAK_TEST_UNITY_BATCH=32)
fi

# Configures the normal tree, build/ci, as scripts/test builds it; the
# scripts that share the tree configure it the same way, so none of them
# makes the next one rebuild it. Line tables only (-g1): backtraces and
# sanitizer reports keep file and line, and the trees compile and link in
# far less time than with full debug information.
# A first argument names another tree to configure with these flags, the
# rest are further cmake arguments.
configure_ci_tree() {
    local dir=${1:-build/ci}
    [ $# = 0 ] || shift
    cmake -S "$top" -B "$top/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZERAK_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        "${unity_batch[@]}" "$@"
}

# Configures the sanitizer tree, build/asan, in which every test runs: the
# Debug build type, so Q_ASSERT and assert stay on, but optimised (-O1, the
# frame pointer kept by ZERAK_SANITIZE) since the tests run several times
# faster so, and line tables only (-g1).
configure_asan_tree() {
    cmake -S "$top" -B "$top/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DZERAK_WERROR=ON -DZERAK_SANITIZE=ON -DZERAK_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "${unity_batch[@]}" "$@"
}

# Configures the fuzz tree, build/fuzz, as scripts/test and scripts/fuzz
# build it, so that neither makes the other rebuild it: clang, libFuzzer
# and both sanitizers, optimised, line tables only.
configure_fuzz_tree() {
    CC=clang CXX=clang++ cmake -S "$top" -B "$top/build/fuzz" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DZERAK_WERROR=ON -DZERAK_SANITIZE=ON -DZERAK_FUZZ=ON -DZERAK_TESTS=OFF \
        -DZERAK_BENCH=OFF "${unity_batch[@]}" "$@"
}

# The device build, compiled but never run here. build/device is configured
# as build/ci with the executing command runner, no tests, no benchmarks, and
# each source on its own (no unity sources, no precompiled header); only the
# two sources that option changes are compiled, each by its own command,
# since their ninja targets would first build every library the program
# links. Then checks that the program installs the executing runner and the
# hardware source defines it.
build_device_parts() {
    local dir="$top/build/device" obj
    local main=CMakeFiles/zerak.dir/app/main.cpp.o
    local runner=CMakeFiles/zerak_hardware.dir/hardware/commandrunner_device.cpp.o
    configure_ci_tree build/device -DZERAK_EXECUTING_RUNNER=ON -DZERAK_TESTS=OFF \
        -DZERAK_BENCH=OFF -DZERAK_UNITY=OFF -DZERAK_PCH=OFF >/dev/null || return 1
    for obj in "$main" "$runner"; do
        mkdir -p "$dir/$(dirname "$obj")"
        (cd "$dir" && sh -c "$(ninja -t commands -s "$obj")") || return 1
    done
    check_program_runner "$dir/$main" device || return 1
    if ! nm -C --defined-only "$dir/$runner" | grep -q ' T ExecutingCommandRunner()$'; then
        echo "build_device_parts: $runner does not define ExecutingCommandRunner()" >&2
        return 1
    fi
}

# Whether a program's main object ($1) installs the executing command runner
# ($2 = device) or no runner at all ($2 = desktop: every command is recorded).
check_program_runner() {
    local calls
    [ -f "$1" ] || { echo "check_program_runner: no object $1" >&2; return 1; }
    calls=$(nm -C -u "$1" | grep -cE ' (ExecutingCommandRunner\(\)|CCommandRunner::Install\()') || true
    case "$2" in
    device) [ "$calls" = 2 ] && return 0
        echo "check_program_runner: $1 does not install the executing command runner" >&2 ;;
    desktop) [ "$calls" = 0 ] && return 0
        echo "check_program_runner: $1 installs a command runner" >&2 ;;
    *) echo "check_program_runner: device or desktop, not '$2'" >&2 ;;
    esac
    return 1
}

# Installs every package of scripts/debian-packages.txt that is missing.
install_packages() {
    local missing=()
    while read -r pkg; do
        case "$pkg" in ''|'#'*) continue ;; esac
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$top/scripts/debian-packages.txt"
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing (with sudo unless root): ${missing[*]}"
        # Installing must not start services (openssh-server would start an
        # sshd): forbid service starts for the length of the install.
        local policy=/usr/sbin/policy-rc.d own_policy=0
        if [ ! -e "$policy" ]; then
            printf '#!/bin/sh\nexit 101\n' | as_root tee "$policy" >/dev/null
            as_root chmod 755 "$policy"
            own_policy=1
        fi
        local ok=1
        as_root apt-get update -qq \
            && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
            || ok=0
        if [ $own_policy = 1 ]; then as_root rm -f "$policy"; fi
        [ $ok = 1 ] || return 1
    fi
    # A comma-decimal locale proves the file formats ignore the locale.
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        echo "Generating the de_DE.UTF-8 locale (with sudo unless root)"
        as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
        as_root locale-gen >/dev/null
    fi
}

# Runs a command in a private network namespace with only loopback up, so
# nothing it does can reach another machine.
in_private_net() {
    local flags=-n
    [ "$(id -u)" = 0 ] || flags=-rn
    unshare $flags -- bash -c 'ip link set lo up && exec "$@"' bash "$@"
}

# Runs a command in a private network namespace, the desktop's, joined by a
# veth pair to a child namespace, the device's:
#
#   desktop: lo, zerak-desk 192.168.7.1/24 192.168.8.1/24
#   device:  lo, zerak-dev  192.168.7.2/24 192.168.8.2/24
#
# and nothing else, so no packet can reach another machine. The command runs
# in the desktop namespace with ZERAK_DEVICE_NETNS=/proc/<pid>/ns/net, the
# device namespace (held by one sleeping process), for setns() or nsenter.
# When the command ends, fails or is interrupted, every process left in
# either namespace is stopped by its PID; the namespaces and the veth pair go
# with the last of them. Returns the command's status. Needs no root: a user
# gets a user namespace of its own in which it is root.
in_device_net() {
    local flags=(--net)
    [ "$(id -u)" = 0 ] || flags=(--user --map-root-user --net)
    # shellcheck disable=SC2016 # expanded by the inner bash
    unshare "${flags[@]}" -- bash -c 'source "$1" && shift && _device_net_inside "$@"' \
        bash "$top/scripts/lib.sh" "$(readlink /proc/self/ns/net)" "$@" <&0 &
    _dn_inside=$!
    _dn_signal=0
    # A signal to the calling script reaches the inside, which cleans up and
    # ends; then the script ends too, as it would have without us.
    trap 'kill -TERM "$_dn_inside" 2>/dev/null; _dn_signal=130' INT
    trap 'kill -TERM "$_dn_inside" 2>/dev/null; _dn_signal=143' TERM
    trap 'kill -TERM "$_dn_inside" 2>/dev/null; _dn_signal=129' HUP
    local status
    while :; do
        wait "$_dn_inside" && status=0 || status=$?
        kill -0 "$_dn_inside" 2>/dev/null || break
    done
    trap - INT TERM HUP
    [ "$_dn_signal" = 0 ] || exit "$_dn_signal"
    return "$status"
}

# The inside of in_device_net; $1 is the caller's namespace, which this one
# must not be.
_device_net_inside() {
    set -u
    local outer=$1
    shift
    _dn_desktop=$(readlink /proc/self/ns/net)
    _dn_device=
    _dn_holder=
    _dn_command=
    if [ -z "$_dn_desktop" ] || [ "$_dn_desktop" = "$outer" ]; then
        echo "in_device_net: not in a namespace of its own" >&2
        return 1
    fi
    # (SIGINT is ignored here: in_device_net turns it into SIGTERM.)
    trap _device_net_cleanup EXIT
    trap 'exit 143' TERM
    trap 'exit 129' HUP

    ip link set lo up || exit 1
    # The device namespace lives as long as this process: the holder gets
    # SIGKILL should this shell die without cleaning up.
    setpriv --pdeathsig KILL -- unshare --net -- sleep infinity &
    _dn_holder=$!
    local _
    for _ in $(seq 500); do
        _dn_device=$(readlink "/proc/$_dn_holder/ns/net" 2>/dev/null) || _dn_device=
        [ -n "$_dn_device" ] && [ "$_dn_device" != "$_dn_desktop" ] && break
        _dn_device=
        kill -0 "$_dn_holder" 2>/dev/null || break
        sleep 0.01
    done
    if [ -z "$_dn_device" ]; then
        echo "in_device_net: the device namespace did not come up" >&2
        exit 1
    fi
    local device="/proc/$_dn_holder/ns/net"
    if ! _device_net_link "$_dn_holder"; then
        echo "in_device_net: cannot set up the veth pair" >&2
        exit 1
    fi

    # In the background, so that a signal to this shell ends the wait; the
    # command keeps this shell's input and gets the signal dispositions a
    # command started from a terminal has.
    ZERAK_DEVICE_NETNS=$device env --default-signal=INT,QUIT -- "$@" <&0 &
    _dn_command=$!
    local status=0
    wait "$_dn_command" || status=$?
    _dn_command=
    exit "$status"
}

# The veth pair between this namespace and that of process $1.
_device_net_link() {
    # addrgenmode none: no IPv6 link-local addresses, only the four above.
    ip link add zerak-desk type veth peer name zerak-dev netns "$1" \
        && ip link set zerak-desk addrgenmode none \
        && ip addr add 192.168.7.1/24 dev zerak-desk \
        && ip addr add 192.168.8.1/24 dev zerak-desk \
        && ip link set zerak-desk up \
        && nsenter --net="/proc/$1/ns/net" -- sh -ec '
            ip link set lo up
            ip link set zerak-dev addrgenmode none
            ip addr add 192.168.7.2/24 dev zerak-dev
            ip addr add 192.168.8.2/24 dev zerak-dev
            ip link set zerak-dev up'
}

# PIDs of the processes in the network namespaces given (readlink form).
_net_pids() {
    # shellcheck disable=SC2012
    ls -l /proc/[0-9]*/ns/net 2>/dev/null | awk -v want=" $* " \
        'index(want, " " $NF " ") { split($(NF - 2), p, "/"); print p[3] }'
}

_device_net_cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    [ -n "$_dn_command" ] && kill -TERM "$_dn_command" 2>/dev/null
    # Everything else that lives in either namespace, by PID, this shell
    # excepted: what the command left behind, device processes, the holder.
    local round pids pid
    for round in $(seq 50); do
        pids=()
        # shellcheck disable=SC2086 # no device namespace: no word
        for pid in $(_net_pids "$_dn_desktop" $_dn_device); do
            [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] || ! kill -0 "$pid" 2>/dev/null \
                || pids+=("$pid")
        done
        [ ${#pids[@]} = 0 ] && break
        # A polite request first, SIGKILL for what is still there after 2 s.
        if [ "$round" = 1 ]; then kill -TERM "${pids[@]}" 2>/dev/null
        elif [ "$round" -ge 20 ]; then kill -KILL "${pids[@]}" 2>/dev/null; fi
        sleep 0.1
    done
    wait 2>/dev/null
    exit "$status"
}
