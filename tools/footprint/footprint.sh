#!/usr/bin/env bash
# Flash and RAM of the device side on a board, read from the linker map of
# its footprint image (build/dev/demo/brellix-boards/microbit/footprint/brellix-footprint.map).
#   footprint.sh table MAP          text, data and bss per object, as Markdown
#   footprint.sh check MAP BUDGET   exit 1 when flash or RAM grew past BUDGET
#   footprint.sh stack BOARD COMMAND...
#                                   run a board image (COMMAND: the emulator,
#                                   its options and the image), print the
#                                   stack depth it reports on standard error
# Counted: what the link kept of the device library in .text (code and
# constants), .data and .bss, the panel it draws into, and whatever came
# from libgcc. Not counted: the board code around it (vector table and reset
# in startup.cpp, or on AVR the C run-time start-up: avr-libc's crt*.o and
# libgcc's copying of .data and clearing of .bss; the input loop in
# footprint_main.cpp) and the stack.
# Flash = text + data (initial values), RAM = data + bss.
# The linker keeps one copy of a string literal that several files share,
# but its map still lists every file's copy at full size: each file keeps
# its literals in its row, and a row "(shared literals)" takes off what the
# sharing saved.
set -euo pipefail

usage() {
    echo "usage: $0 table MAP | check MAP BUDGET | stack BOARD COMMAND..." >&2
    exit 2
}

[ $# -ge 2 ] || usage
if [ "$1" = stack ]; then
    [ $# -ge 3 ] || usage
    board=$2
    shift 2
    # The stack is reported on standard error, the panels on standard output.
    report=$(timeout 60 "$@" 2>&1 >/dev/null) ||
        { echo "$0: ${*: -1} failed on $board: $report" >&2; exit 1; }
    echo "$board: $report"
    exit 0
fi
mode=$1
map=$2
[ -r "$map" ] || { echo "$0: cannot read the map file $map (build the footprint image first)" >&2; exit 2; }

# One line per object: rank, name, text, data, bss; rank orders the table
# (device library, libgcc, other counted objects, alignment, board code).
per_object() {
    awk '
    function hex(s,    n, i) {
        s = tolower(s); sub(/^0x/, "", s); n = 0
        for (i = 1; i <= length(s); ++i) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
        return n
    }
    function add(file, size, section,    name, archive, rank) {
        if (out != ".text" && out != ".data" && out != ".bss") return
        # Mergeable strings (.str1.1) and constants (.cst4): listed unmerged.
        if (section ~ /\.(str[0-9]+\.[0-9]+|cst[0-9]+)$/) mergeable[out] += size
        if (file == "") { name = "(alignment)"; rank = 4 }
        else {
            archive = ""
            if (match(file, /\(.*\)$/)) {
                name = substr(file, RSTART + 1, RLENGTH - 2)
                archive = substr(file, 1, RSTART - 1)
            } else name = file
            sub(/.*\//, "", name); sub(/\.obj$/, "", name); sub(/.*\//, "", archive)
            if (name == "startup.cpp" || name == "footprint_main.cpp" || name ~ /^crt.*\.o$/) rank = 9
            else if (archive == "libgcc.a" && name ~ /^_(copy_data|clear_bss|exit)\.o$/) rank = 9
            else if (archive == "libgcc.a") { name = "libgcc: " name; rank = 2 }
            else if (archive != "") rank = 1
            else rank = 3
        }
        ranks[name] = rank
        sizes[name, out] += size
        counted[out] += size
    }
    /^Linker script and memory map/ { started = 1; next }
    !started { next }
    /^\.[A-Za-z_]/ { out = $1; pending = ""; if (NF >= 3 && $3 ~ /^0x/) total[out] = hex($3); next }
    pending != "" && /^ +0x/ && NF == 3 { add($3, hex($2), pending); pending = ""; next }
    { pending = "" }
    /^ \*fill\*/ { add("", hex($3), ""); next }
    /^ [^ *]/ {
        if (NF == 1) pending = $1
        else if (NF >= 4 && $2 ~ /^0x/) add($4, hex($3), $1)
    }
    END {
        # Every byte of the three sections must be accounted for, or the
        # map was not read as it should be and the figures mean nothing.
        split(".text .data .bss", kept, " ")
        for (i = 1; i <= 3; ++i) {
            saved = counted[kept[i]] - total[kept[i]]
            if (saved > 0 && saved <= mergeable[kept[i]]) {
                ranks["(shared literals)"] = 4
                sizes["(shared literals)", kept[i]] -= saved
                counted[kept[i]] -= saved
            }
            if (counted[kept[i]] != total[kept[i]]) {
                printf "%s: %d bytes, but its pieces add up to %d: map format not understood\n",
                    kept[i], total[kept[i]], counted[kept[i]] > "/dev/stderr"
                exit 3
            }
        }
        for (name in ranks)
            if (sizes[name, ".text"] != 0 || sizes[name, ".data"] != 0 || sizes[name, ".bss"] != 0) printf "%d\t%s\t%d\t%d\t%d\n", ranks[name], name, sizes[name, ".text"], sizes[name, ".data"], sizes[name, ".bss"]
    }' "$map" | sort -t "$(printf '\t')" -k1,1n -k2,2
}

all_rows=$(per_object) || exit 2
rows=$(awk -F '\t' '$1 != 9' <<<"$all_rows")
board_rows=$(awk -F '\t' '$1 == 9' <<<"$all_rows")
[ -n "$rows" ] || { echo "$0: no sections found in $map" >&2; exit 2; }
read -r text data bss < <(awk -F '\t' '{ t += $3; d += $4; b += $5 } END { print t, d, b }' <<<"$rows")
flash=$((text + data))
ram=$((data + bss))

print_table() {
    echo "| object | text | data | bss |"
    echo "|---|---:|---:|---:|"
    awk -F '\t' '{ printf "| %s | %d | %d | %d |\n", $2, $3, $4, $5 }' <<<"$rows"
    echo "| **total** | **$text** | **$data** | **$bss** |"
    echo
    echo "Flash (text + data): $flash bytes. RAM (data + bss): $ram bytes."
    awk -F '\t' 'BEGIN { printf "Board code, not counted:" }
        { printf "%s %s %d + %d + %d", (NR > 1 ? ";" : ""), $2, $3, $4, $5 } END { print "." }' <<<"$board_rows"
}

case $mode in
table)
    print_table
    ;;
check)
    [ $# -eq 3 ] || usage
    budget_file=$3
    [ -r "$budget_file" ] || { echo "$0: cannot read the budget file $budget_file" >&2; exit 2; }
    status=0
    for kind in flash ram; do
        line=$(grep -n "^$kind [0-9][0-9]*$" "$budget_file" | head -n 1 || true)
        [ -n "$line" ] || { echo "$0: $budget_file has no line '$kind N'" >&2; exit 2; }
        where="$budget_file:${line%%:*}"
        budget=${line##* }
        actual=$flash
        [ "$kind" = ram ] && actual=$ram
        if [ "$actual" -gt "$budget" ]; then
            echo "$kind grew to $actual bytes, $((actual - budget)) over the budget of $budget set at $where"
            status=1
        elif [ "$actual" -lt "$budget" ]; then
            echo "$kind is $actual bytes, $((budget - actual)) under the budget: lower it to $actual at $where to keep the gain"
        else
            echo "$kind is $actual bytes, exactly the budget set at $where"
        fi
    done
    if [ $status -ne 0 ]; then
        echo
        print_table
    fi
    exit $status
    ;;
*)
    usage
    ;;
esac
