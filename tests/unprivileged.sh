#!/usr/bin/env bash
# Runs a test program as an ordinary user: ctest starts the tests whose result
# depends on the permissions of whoever runs them (test suites named
# *Permissions) through this script a second time (tests/CMakeLists.txt), so
# that a suite run as root, as CI runs it, still sees read-only files and
# directories refuse a write.
#
#   unprivileged.sh PROGRAM ARGUMENTS...
#
# As root: PROGRAM runs with ARGUMENTS as the user nobody, in a directory of
# its own with HOME and TMPDIR there.  When the build tree is closed to nobody
# (a clone in a home directory of mode 0700) a copy of PROGRAM runs instead.
# Not as root there is nobody else to become: the tests ran as this user in
# the suite itself, and this run is a skip (status 77).  The test list
# (--gtest_list_tests) is read as the caller.
set -u

program=$1
shift
case $program in
  /*) ;;
  *) program=$PWD/$program ;;
esac
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then
    exec "$program" "$@"
  fi
done

if [ "$(id -u)" -ne 0 ]; then
  echo "not run as root: the permission tests ran as $(id -un) in the suite itself"
  exit 77
fi

user=nobody
group=$(id -gn "$user") || exit 1
as_user() {
  setpriv --reuid="$user" --regid="$group" --clear-groups "$@"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/talvero-unprivileged.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
if ! as_user test -x "$work"; then
  # TMPDIR is closed to that user: the system's /tmp is not.
  rm -rf "$work"
  work=$(mktemp -d /tmp/talvero-unprivileged.XXXXXX) || exit 1
  chmod 0755 "$work"
fi
mkdir "$work/home" "$work/tmp"
chown "$user:$group" "$work/home" "$work/tmp"

if ! as_user test -x "$program"; then
  cp "$program" "$work/" || exit 1
  program=$work/$(basename "$program")
  chmod 0755 "$program"
fi

cd "$work/home" || exit 1
as_user env -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME="$work/home" TMPDIR="$work/tmp" USER="$user" \
  LOGNAME="$user" "$program" "$@"
