#!/bin/sh
# Starts test programs the way someone chasing a fault does: by hand, outside run_test.sh, with
# an empty environment. Each must pass by itself and take its home with it, and must stop with
# one line naming TMPDIR when no home can be made there, or DISPLAY when the X display it is told
# to draw on cannot be opened.
# Usage: hand_run_test.sh <scratch folder> <test program>...
scratch=$1
shift
rm -rf "$scratch"
mkdir -p "$scratch" || exit 1
status=0
fail() {
    echo "$name: $1"
    [ -f "$2" ] && tail -n 40 "$2"
    status=1
}
for program in "$@"; do
    name=$(basename "$program")
    log=$scratch/$name.log
    # Nothing in the environment at all: HOME, PATH and the folders are all missing.
    if ! env -i "$program" >"$log" 2>&1; then
        fail "failed with an empty environment" "$log"
    fi
    # Only a folder for temporary files: the test's home is made there and goes with it.
    mkdir "$scratch/tmp"
    if ! env -i TMPDIR="$scratch/tmp" "$program" >"$log" 2>&1; then
        fail "failed with only TMPDIR set" "$log"
    elif [ -n "$(ls -A "$scratch/tmp")" ]; then
        fail "left its home behind: $(ls -A "$scratch/tmp")"
    fi
    rm -rf "$scratch/tmp"
    # A folder for temporary files that does not exist: one line, no test run.
    env -i TMPDIR="$scratch/missing" "$program" >"$scratch/out" 2>"$scratch/err"
    code=$?
    if [ "$code" -eq 0 ] || [ "$code" -ge 128 ] || [ -s "$scratch/out" ] ||
        [ "$(wc -l <"$scratch/err")" -ne 1 ] || ! grep -q '^TMPDIR: ' "$scratch/err"; then
        fail "did not stop with one line naming TMPDIR (exit $code)" "$scratch/err"
    fi
    # Told to draw on an X display where there is none: a program with Qt's GUI stops with one
    # line naming DISPLAY, one without runs as ever; neither leaves a home behind.
    mkdir "$scratch/tmp"
    env -i TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=xcb "$program" >"$scratch/out" 2>"$scratch/err"
    code=$?
    if ldd "$program" | grep -q 'libQt6Gui\.so'; then
        if [ "$code" -eq 0 ] || [ "$code" -ge 128 ] || [ -s "$scratch/out" ] ||
            [ "$(wc -l <"$scratch/err")" -ne 1 ] || ! grep -q '^DISPLAY: ' "$scratch/err"; then
            fail "did not stop with one line naming DISPLAY (exit $code)" "$scratch/err"
        fi
    elif [ "$code" -ne 0 ]; then
        fail "failed with QT_QPA_PLATFORM=xcb and no display (exit $code)" "$scratch/err"
    fi
    if [ -n "$(ls -A "$scratch/tmp")" ]; then
        fail "left its home behind without a display: $(ls -A "$scratch/tmp")"
    fi
    rm -rf "$scratch/tmp"
done
[ "$status" -eq 0 ] && rm -rf "$scratch"
exit "$status"
