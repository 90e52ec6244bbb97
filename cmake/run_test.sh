#!/bin/sh
# Runs one test program with home, settings and run-time folders made for this run alone
# and a shared-memory scope of its own, so that runs of the same tests at the same time
# (in this build folder or another) never meet, and temporary files made by a test go
# with its run. The folders of a run that passed are removed; those of a failed run are
# kept for a look.
# Usage: run_test.sh <folder of the runs' homes> <test name> <program> [arguments...]
base=$1
name=$2
shift 2
mkdir -p "$base" || exit 1
home=$(mktemp -d "$base/$name.XXXXXXXX") || exit 1
HOME=$home
XDG_CONFIG_HOME=$home/config
XDG_DATA_HOME=$home/data
XDG_RUNTIME_DIR=$home/run
TMPDIR=$home/tmp
mkdir -p "$TMPDIR" || exit 1
WEDM_SHM_SCOPE=$(printf '%s' "$home" | md5sum | cut -c1-16)
# No session bus: the programs need none, and where dbus-launch is installed libdbus would
# start one for a display the run draws on, which outlives the run.
DBUS_SESSION_BUS_ADDRESS=disabled:
# Tells the test program its folders are made (cmake/test_main.cpp).
WEDM_TEST_HOME=$home
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR TMPDIR WEDM_SHM_SCOPE WEDM_TEST_HOME
export DBUS_SESSION_BUS_ADDRESS
"$@"
status=$?
# The run's shared objects go with the test program, however it ends (its guard removes them).
if [ "$status" -eq 0 ]; then
    rm -rf "$home"
else
    echo "test home kept: $home" >&2
fi
exit "$status"
