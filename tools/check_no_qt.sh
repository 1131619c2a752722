#!/bin/sh
# Fails when one of the given libraries or programs links a Qt library, directly or through the
# libraries it links (ldd follows the whole chain). The first argument is a library that must
# link Qt, so that a check that can no longer see Qt fails too.
#   check_no_qt.sh <library with Qt> <file>...
control=$1
shift
if ! ldd "$control" | grep -q 'libQt6'; then
    echo "check_no_qt: no Qt library seen in $control: the check itself is broken" >&2
    exit 1
fi
status=0
for file in "$@"; do
    if ! libraries=$(ldd "$file"); then
        echo "check_no_qt: ldd failed on $file" >&2
        status=1
        continue
    fi
    qt=$(printf '%s\n' "$libraries" | grep -o 'libQt6[A-Za-z]*' | sort -u | tr '\n' ' ')
    if [ -n "$qt" ]; then
        echo "$file links $qt"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "no Qt library in the $# files"
exit "$status"
