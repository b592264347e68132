# Sourced by the release checks (scripts/test-*.sh): a fresh Debian 12 to try Tellora in.
#
# The fresh system is a minimal bookworm root made once by debootstrap and kept in
# $TELLORA_DEB_ROOT (default /var/tmp/tellora-deb-root); each run works on a throw-away copy of
# it, so every run starts from the same clean system. Needs root and the network (Debian's
# mirrors).
#
#   fresh_debian    makes the copy in $root, with a user ada; removes it on exit
#   in_root CMD     CMD as root in the copy
#   as_user CMD     CMD as ada in the copy, in the folder $user_dir (default: her home)
#   as_user_typing CMD   the same in a terminal, as she would type it: her password
#                   ($password) is typed at each sudo prompt

here=$(cd "$(dirname "$0")/.." && pwd)
base=${TELLORA_DEB_ROOT:-/var/tmp/tellora-deb-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
user_dir=/home/ada
password=ada-tellora-$$

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

fresh_debian() {
  [ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap, chroot and mount need it)"
  # The clean system, made once. A marker shows that it was finished, not cut short.
  if [ ! -f "$base/.tellora-fresh-bookworm" ]; then
    step "Making a minimal Debian 12 in $base (once; several minutes)"
    command -v debootstrap >/dev/null || apt-get install -y debootstrap
    rm -rf "$base"
    debootstrap --variant=minbase bookworm "$base" "$mirror"
    cat >"$base/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
    rm -f "$base"/var/cache/apt/archives/*.deb
    touch "$base/.tellora-fresh-bookworm"
  fi

  work=$(mktemp -d /var/tmp/tellora-deb-test.XXXXXX)
  root=$work/root
  trap remove_fresh_debian EXIT

  step "Copying the clean system to $root"
  cp -a "$base" "$root"
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  cp /etc/resolv.conf /etc/hosts "$root/etc/"
  in_root "useradd --create-home --shell /bin/bash ada"
}

remove_fresh_debian() {
  for m in "$root/dev/pts" "$root/dev" "$root/proc"; do
    mountpoint -q "$m" && umount -l "$m"
  done
  # A mount left behind must not take the host's files with it.
  rm -rf --one-file-system "$work"
}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 /bin/bash -euo pipefail -c "$1"; }
as_user() { chroot --userspec=ada:ada "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/ada \
  LC_ALL=C.UTF-8 /bin/bash -euo pipefail -c "cd $user_dir && $1"; }

as_user_typing() {
  python3 - "$root" "$user_dir" "$1" "$password" <<'EOF'
import os, pty, re, sys
root, folder, command, password = sys.argv[1:]
argv = ["chroot", "--userspec=ada:ada", root, "/usr/bin/env", "-i", "PATH=/usr/bin:/bin",
        "HOME=/home/ada", "USER=ada", "TERM=dumb", "LC_ALL=C.UTF-8", "/bin/bash", "-c",
        "cd %s && %s" % (folder, command)]
pid, terminal = pty.fork()
if pid == 0:
    os.execvp(argv[0], argv)
seen = b""
while True:
    try:
        data = os.read(terminal, 4096)
    except OSError:
        break
    if not data:
        break
    sys.stdout.buffer.write(data.replace(b"\r\n", b"\n"))
    sys.stdout.flush()
    seen = (seen + data)[-100:]
    if re.search(rb"\[sudo\] password for ada: *$", seen):
        os.write(terminal, password.encode() + b"\n")
        seen = b""
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))
EOF
}
