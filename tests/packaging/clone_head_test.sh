# The fresh-machine check's clone of the repository (packaging/clone-head.sh) shares no file
# with the repository, so that giving the clone to the fresh machine's user leaves the
# repository's files as they were: no file of the clone is one of the repository's (same
# device and inode), and, for root, a chown -R of the clone to another user leaves every file
# of the repository with its owner.
#
#   bash clone_head_test.sh
set -u
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
S=$(mktemp -d /tmp/kst-clone.XXXXXX)
trap 'rm -rf "$S"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

git() { command git -c user.name=test -c user.email=test@localhost -c init.defaultBranch=main "$@"; }
git init -q "$S/repository"
for n in 1 2; do
    echo "change $n" >"$S/repository/file"
    git -C "$S/repository" add file && git -C "$S/repository" commit -q -m "change $n"
done
git -C "$S/repository" gc -q # one pack file, as a developer's checkout has
files() { find "$1/.git" -type f -printf '%D:%i %u %p\n' | sort; }
files "$S/repository" >"$S/before"

bash "$SOURCE/packaging/clone-head.sh" "$S/repository" "$S/clone" || fail "clone-head.sh failed"
[ "$(cat "$S/clone/file" 2>/dev/null)" = "change 2" ] || fail "the clone does not hold HEAD"
shared=$(join <(cut -d' ' -f1 "$S/before") <(files "$S/clone" | cut -d' ' -f1) | wc -l)
[ "$shared" = 0 ] || fail "the clone shares $shared files with the repository"

if [ "$(id -u)" = 0 ]; then
    chown -R 4242:4242 "$S/clone"
    files "$S/repository" >"$S/after"
    cmp -s "$S/before" "$S/after" || fail "the clone's chown changed the repository: $(diff "$S/before" "$S/after" | head -3)"
fi

[ $failed = 0 ] && echo "ok   the fresh-machine check's clone shares no file with the repository"
exit $failed
