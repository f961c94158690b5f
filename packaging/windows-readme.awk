# Writes the README.txt of the Windows zip from its template, filling in parts of README.md:
#   awk -v version=VERSION -v out=README.txt -f windows-readme.awk README.md README.txt.in
# In README.md a part lies between the lines "<!-- README.txt: NAME -->" and
# "<!-- README.txt end -->"; a template line "@README.md NAME@" stands for it and "@VERSION@"
# for the version. The parts become plain text: no backticks or bold marks, and a table
# becomes one block per row, its first cell as a heading and the others labelled by the
# table's header. The file is UTF-8 with a byte-order mark and CR LF line ends, as Notepad
# reads it.

function fail(message) {
    print "windows-readme.awk: " message > "/dev/stderr"
    failed = 1
    exit 1
}

function plain(text) {
    gsub(/`/, "", text)
    gsub(/\*\*/, "", text)
    return text
}

function trim(text) {
    sub(/^[ \t]+/, "", text)
    sub(/[ \t]+$/, "", text)
    return text
}

function put(line) {
    printf "%s\r\n", line > out
}

# Writes text wrapped at 78 columns, the first line after first, the others after rest.
function wrap(text, first, rest,   words, count, i, line, filled) {
    count = split(text, words, / +/)
    line = first
    filled = 0
    for (i = 1; i <= count; ++i) {
        if (filled && length(line) + 1 + length(words[i]) > 78) {
            put(line)
            line = rest
            filled = 0
        }
        line = line (filled ? " " : "") words[i]
        filled = 1
    }
    put(line)
}

# A table row: the cells between its outer bars, trimmed, into cells[1..n]; returns n.
function row_cells(line, cells,   n, i) {
    sub(/^[ \t]*\|/, "", line)
    sub(/\|[ \t]*$/, "", line)
    n = split(line, cells, /\|/)
    for (i = 1; i <= n; ++i) cells[i] = trim(plain(cells[i]))
    return n
}

# Writes the stored part NAME as plain text.
function write_part(name,   i, line, n, cells, columns, heads, j, rows) {
    if (!(name in part_size)) fail("README.md has no part \"" name "\"")
    columns = 0
    for (i = 1; i <= part_size[name]; ++i) {
        line = part[name, i]
        if (line !~ /^\|/) {
            put(plain(line))
            continue
        }
        if (columns == 0) {
            columns = row_cells(line, heads)
            continue
        }
        if (line ~ /^\|[-| :]*$/) continue
        n = row_cells(line, cells)
        if (n != columns) fail("a row of " n " cells in a table of " columns " columns: " line)
        if (rows++ > 0) put("")
        wrap(cells[1], "* ", "  ")
        for (j = 2; j <= n; ++j) wrap(heads[j] ": " cells[j], "  ", "      ")
    }
}

FNR == 1 { file++ }

file == 1 && /^<!-- README\.txt end -->$/ { name = ""; next }
file == 1 && /^<!-- README\.txt: .* -->$/ {
    name = $0
    sub(/^<!-- README\.txt: /, "", name)
    sub(/ -->$/, "", name)
    part_size[name] = 0
    next
}
file == 1 {
    if (name != "") part[name, ++part_size[name]] = $0
    next
}

file == 2 && FNR == 1 { printf "\357\273\277" > out }
file == 2 && /^@README\.md [a-z]+@$/ {
    write_part(substr($0, 12, length($0) - 12))
    next
}
file == 2 {
    line = $0
    gsub(/@VERSION@/, version, line)
    put(line)
}

END {
    if (!failed && name != "") fail("README.md: the part \"" name "\" has no end")
}
