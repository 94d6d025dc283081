#!/usr/bin/env bash
# A network drive on this machine: a private sshd on a free loopback port, with its own host
# key and a key of its own for the one user it lets in, and an sshfs mount of a folder
# through it. Nothing of the system's ssh set-up is read or changed: keys, configuration,
# log and process id stay in STATE_DIR (the privilege separation folder /run/sshd, which the
# system's sshd makes when it starts, is made if it is missing). sshfs refuses renameat2's
# RENAME_NOREPLACE and changes inode numbers as network drives do, and every call is a
# round trip over ssh.
#   local_sshfs.sh start STATE_DIR FOLDER MOUNT_POINT [DELAY_MS]
#   local_sshfs.sh stop STATE_DIR
# start mounts FOLDER at MOUNT_POINT and prints the mount point; DELAY_MS (default 0) holds
# every packet of the ssh connection back that long in each direction, through a relay
# that stands in for a slow link. stop unmounts and ends the sshd and the relay.
# Needs the packages openssh-server and sshfs (root, or a user who may use FUSE).
set -euo pipefail

usage() {
    echo "usage: local_sshfs.sh start STATE_DIR FOLDER MOUNT_POINT [DELAY_MS]" >&2
    echo "       local_sshfs.sh stop STATE_DIR" >&2
    exit 64
}

check_tools() {
    local missing=()
    [[ -x /usr/sbin/sshd ]] || missing+=(openssh-server)
    command -v sshfs >/dev/null || missing+=(sshfs)
    command -v ssh-keygen >/dev/null || missing+=(openssh-client)
    if [[ ${#missing[@]} -gt 0 ]]; then
        echo "missing: ${missing[*]}; install them with: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    [[ -c /dev/fuse ]] || { echo "no /dev/fuse: FUSE is not available here" >&2; exit 1; }
}

# A loopback port nobody listens on.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "no free loopback port found" >&2
    exit 1
}

# Relays one connection from standard input and output to PORT, holding every chunk back
# DELAY_MS in each direction (ssh's ProxyCommand): the pause is the slow link itself, the
# latency the benchmark measures the undo against, not a wait for anything.
relay_script() {
    cat <<'EOF'
use strict;
use warnings;
use IO::Socket::INET;
use IO::Select;
use Time::HiRes qw(sleep);
my ($port, $delay_ms) = @ARGV;
my $socket = IO::Socket::INET->new(PeerAddr => '127.0.0.1', PeerPort => $port, Proto => 'tcp')
    or die "relay: $!";
binmode STDIN;
binmode STDOUT;
STDOUT->autoflush(1);
my $select = IO::Select->new(\*STDIN, $socket);
while (1) {
    for my $from ($select->can_read) {
        my $to = $from == $socket ? \*STDOUT : $socket;
        my $read = sysread($from, my $buffer, 65536);
        exit 0 unless $read;
        sleep($delay_ms / 1000);
        my $offset = 0;
        while ($offset < $read) {
            my $written = syswrite($to, $buffer, $read - $offset, $offset);
            die "relay: $!" unless defined $written;
            $offset += $written;
        }
    }
}
EOF
}

start() { # STATE_DIR FOLDER MOUNT_POINT [DELAY_MS]
    [[ $# -ge 3 && $# -le 4 ]] || usage
    check_tools
    local state folder mount delay=${4:-0}
    mkdir -p "$1" "$2" "$3"
    state=$(cd "$1" && pwd)
    folder=$(cd "$2" && pwd)
    mount=$(cd "$3" && pwd)
    [[ -f $state/sshd.pid ]] && kill -0 "$(cat "$state/sshd.pid")" 2>/dev/null &&
        { echo "an sshd of $state is running already: stop it first" >&2; exit 1; }
    rm -f "$state/host_key" "$state/host_key.pub" "$state/client_key" "$state/client_key.pub"
    ssh-keygen -q -t ed25519 -N '' -f "$state/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$state/client_key"
    cp "$state/client_key.pub" "$state/authorized_keys"
    chmod 600 "$state/authorized_keys"
    local port
    port=$(free_port)
    cat >"$state/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $state/host_key
PidFile $state/sshd.pid
AuthorizedKeysFile $state/authorized_keys
AllowUsers $(id -un)
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
LogLevel ERROR
EOF
    # sshd running as root keeps its unprivileged part in this folder.
    [[ $(id -u) -ne 0 || -d /run/sshd ]] || mkdir -m 0755 /run/sshd
    /usr/sbin/sshd -f "$state/sshd_config" -E "$state/sshd.log"
    for _ in $(seq 50); do
        [[ -s $state/sshd.pid ]] && break
        sleep 0.1
    done
    [[ -s $state/sshd.pid ]] || { echo "sshd did not start:" >&2; cat "$state/sshd.log" >&2; exit 1; }

    local options=(-o "IdentityFile=$state/client_key" -o IdentitiesOnly=yes -o BatchMode=yes
        -o StrictHostKeyChecking=no -o "UserKnownHostsFile=/dev/null" -o LogLevel=ERROR)
    if ((delay > 0)); then
        relay_script >"$state/relay.pl"
        options+=(-o "ProxyCommand=perl $state/relay.pl $port $delay")
    else
        options+=(-p "$port")
    fi
    echo "$mount" >"$state/mount_point"
    sshfs "${options[@]}" "$(id -un)@127.0.0.1:$folder" "$mount"
    mountpoint -q "$mount" || { echo "sshfs did not mount $mount" >&2; exit 1; }
    echo "$mount"
}

stop() { # STATE_DIR
    [[ $# -eq 1 ]] || usage
    local state=$1
    if [[ -f $state/mount_point ]]; then
        local mount
        mount=$(cat "$state/mount_point")
        if mountpoint -q "$mount"; then
            fusermount -u "$mount" 2>/dev/null || umount -l "$mount"
        fi
        rm -f "$state/mount_point"
    fi
    if [[ -f $state/sshd.pid ]]; then
        kill "$(cat "$state/sshd.pid")" 2>/dev/null || true
        rm -f "$state/sshd.pid"
    fi
}

case ${1:-} in
start) shift && start "$@" ;;
stop) shift && stop "$@" ;;
*) usage ;;
esac
