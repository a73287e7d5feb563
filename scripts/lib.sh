# Shared by the scripts: package installation and the private network.
# shellcheck shell=bash

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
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
        echo "Installing: ${missing[*]}"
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
