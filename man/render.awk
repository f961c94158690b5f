# Renders a program's page source (man/PROGRAM.txt) as its manual page or as its --help text:
#   awk -v mode=man -v version=VERSION -v out=PROGRAM.1 -f render.awk PROGRAM.txt
#   awk -v mode=help -v symbol=NAME -v out=PROGRAM_help.cpp -f render.awk PROGRAM.txt
# The help mode writes a C++ file that defines the text as the string_view NAME (help_text.h).
#
# The source: lines starting with "#" are comments. First come the lines "name: PROGRAM",
# "purpose: ONE LINE" and one "usage: ARGUMENTS" per way of calling the program. Then come
# sections, each headed by a line of capital letters alone ("SEE ALSO"). Inside a section,
# empty lines separate blocks; a block whose second line is indented is a list of terms, each
# followed by its indented description, and any other block is a paragraph.
# --help shows the usage, the purpose, and the sections DESCRIPTION and OPTIONS; the manual
# page shows everything.

# text with every "from" replaced by "to", both taken literally (gsub would read backslashes
# in "to" differently in different awks).
function replace_all(text, from, to,   done, at) {
    done = ""
    while ((at = index(text, from)) > 0) {
        done = done substr(text, 1, at - 1) to
        text = substr(text, at + length(from))
    }
    return done text
}

function roff(text) {
    text = replace_all(replace_all(text, "\\", "\\e"), "-", "\\-")
    if (text ~ /^[.']/) text = "\\&" text
    return text
}

function emit(line) {
    if (mode == "man") {
        print line > out
    } else {
        line = replace_all(replace_all(line, "\\", "\\\\"), "\"", "\\\"")
        print "    \"" line "\\n\"" > out
    }
}

function in_help() { return section == "DESCRIPTION" || section == "OPTIONS" }

# The block gathered in lines[1..count], written out in the current section.
function flush_block(   i, term, width, pad, body) {
    if (count == 0) return
    if (count > 1 && lines[2] ~ /^[ \t]/) {
        if (mode == "man") {
            for (i = 1; i <= count; ++i) {
                if (lines[i] ~ /^[ \t]/) {
                    sub(/^[ \t]+/, "", lines[i])
                    emit(roff(lines[i]))
                } else {
                    emit(".TP")
                    emit(".B \"" roff(lines[i]) "\"")
                }
            }
        } else if (in_help()) {
            width = 0
            for (i = 1; i <= count; ++i) {
                if (lines[i] !~ /^[ \t]/ && length(lines[i]) > width) width = length(lines[i])
            }
            pad = sprintf("%" (width + 4) "s", "")
            for (i = 1; i <= count; ++i) {
                if (lines[i] !~ /^[ \t]/) {
                    term = sprintf("  %-" width "s  ", lines[i])
                    continue
                }
                body = lines[i]
                sub(/^[ \t]+/, "", body)
                emit(term body)
                term = pad
            }
        }
    } else if (mode == "man") {
        if (paragraphs++ > 0) emit(".PP")
        for (i = 1; i <= count; ++i) emit(roff(lines[i]))
    } else if (in_help()) {
        emit("")
        for (i = 1; i <= count; ++i) emit(lines[i])
    }
    count = 0
}

# Everything before the first section: the title, name and synopsis of the page, or the first
# lines of the help.
function header(   i, upper) {
    if (mode == "man") {
        upper = toupper(name)
        print ".TH " upper " 1 \"\" \"zerin-tools " version "\" \"Zerin modding tools\"" > out
        print ".SH NAME" > out
        print roff(name) " \\- " roff(purpose) > out
        print ".SH SYNOPSIS" > out
        for (i = 1; i <= usages; ++i) {
            if (i > 1) print ".br" > out
            print ".B " roff(name) > out
            print roff(usage[i]) > out
        }
    } else {
        print "// Made by man/render.awk from man/" name ".txt: edit that file instead." > out
        print "#include \"help_text.h\"" > out
        print "" > out
        print "const std::string_view " symbol " =" > out
        for (i = 1; i <= usages; ++i) {
            emit((i == 1 ? "Usage: " : "       ") name " " usage[i])
        }
        emit(toupper(substr(purpose, 1, 1)) substr(purpose, 2) ".")
    }
    started = 1
}

/^#/ { next }

!started && /^name: / { name = substr($0, 7); next }
!started && /^purpose: / { purpose = substr($0, 10); next }
!started && /^usage: / { usage[++usages] = substr($0, 8); next }

/^[A-Z][A-Z ]*$/ {
    if (!started) header()
    flush_block()
    section = $0
    paragraphs = 0
    if (mode == "man") {
        print ".SH " section > out
    } else if (section == "OPTIONS") {
        emit("")
        emit("Options:")
    }
    next
}

/^[ \t]*$/ { flush_block(); next }

{
    if (!started) {
        print FILENAME ":" FNR ": text before the first section" > "/dev/stderr"
        exit 1
    }
    lines[++count] = $0
}

END {
    flush_block()
    if (mode == "help") print "    ;" > out
}
