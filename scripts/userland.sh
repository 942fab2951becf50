# Debian userlands made with debootstrap, cached outside the work tree and reused: the portable
# build compiles in one, and the package tests run the packaged programs in others. Source it;
# do not run it. Needs root (debootstrap, chroot and mounts).
#
# The cache is FCFW_USERLAND_CACHE (default /var/cache/fcfw/userlands). A userland is made once
# for its suite and package list and reused until either changes; it is made under a temporary
# name and renamed when whole, so a run stopped half way never leaves a userland that seems
# made. No mirror is named here: debootstrap's default serves, and the userland's own
# sources.list gives the deb-src line for Debian's source packages.

FCFW_USERLAND_CACHE=${FCFW_USERLAND_CACHE:-/var/cache/fcfw/userlands}

# ensure_userland NAME SUITE [PACKAGE...]: makes (once) a minimal userland of SUITE with the
# packages given and prints its path. Returns 1, with the end of debootstrap's log on stderr,
# when it cannot be made.
ensure_userland() {
  local name=$1 suite=$2
  shift 2
  local packages
  packages=$(IFS=,; echo "$*")
  local key
  key=$(printf '%s %s\n' "$suite" "$packages" | sha256sum | cut -c1-12)
  local dir=$FCFW_USERLAND_CACHE/$name-$key
  mkdir -p "$FCFW_USERLAND_CACHE" || return 1
  (
    # One maker at a time: parallel tests ask for the same userlands.
    flock 9
    [ -d "$dir" ] && exit 0
    echo "Making the $suite userland $dir (debootstrap)..." >&2
    rm -rf "$dir.partial"
    if ! debootstrap --variant=minbase ${packages:+--include="$packages"} "$suite" \
      "$dir.partial" >"$dir.log" 2>&1; then
      tail -n 20 "$dir.log" >&2
      exit 1
    fi
    sed -n 's/^deb /deb-src /p' "$dir.partial/etc/apt/sources.list" \
      >"$dir.partial/etc/apt/sources.list.d/deb-src.list"
    # Older userlands of this name (another package list) are no longer used.
    rm -rf "$FCFW_USERLAND_CACHE/$name"-????????????
    mv "$dir.partial" "$dir"
  ) 9>"$FCFW_USERLAND_CACHE/.lock" || return 1
  echo "$dir"
}

# in_userland ROOT [--bind SOURCE TARGET]... [--overlay] -- COMMAND...: runs COMMAND chrooted
# into ROOT, in a private mount namespace with /proc, /dev and the host's resolv.conf, and each
# SOURCE folder bound at TARGET inside it. With --overlay every change the command makes to
# ROOT lands in a throwaway layer, so the cached userland stays as it was made. Returns the
# command's status.
in_userland() {
  local root=$1
  shift
  local binds=() overlay=
  while [ $# -gt 0 ]; do
    case $1 in
      --bind) binds+=("$2" "$3"); shift 3 ;;
      --overlay) overlay=1; shift ;;
      --) shift; break ;;
      *) echo "in_userland: unknown option $1" >&2; return 2 ;;
    esac
  done
  unshare --mount --propagation private bash -euo pipefail -c '
    root=$1 overlay=$2 bind_count=$3
    shift 3
    if [ -n "$overlay" ]; then
      layer=$(mktemp -d)
      mount -t tmpfs tmpfs "$layer"
      mkdir "$layer/upper" "$layer/work" "$layer/merged"
      mount -t overlay overlay \
        -o "lowerdir=$root,upperdir=$layer/upper,workdir=$layer/work" "$layer/merged"
      root=$layer/merged
    fi
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    [ -f /etc/resolv.conf ] && cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    while [ "$bind_count" -gt 0 ]; do
      mkdir -p "$root/$2"
      mount --bind "$1" "$root/$2"
      shift 2
      bind_count=$((bind_count - 1))
    done
    exec chroot "$root" "$@"
  ' in_userland "$root" "$overlay" $((${#binds[@]} / 2)) "${binds[@]}" "$@"
}
