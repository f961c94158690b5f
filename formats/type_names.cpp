/*
 * Takes names and list lines apart and joins them by plain string search. The functions that
 * return a string_view give a part of their argument or an empty view, so the argument's text must
 * outlive the result.
 */
#include "type_names.h"

#include <algorithm>

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool SameInAnyCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

std::string_view Extension(std::string_view name) {
    // Searching for separators as well keeps a dot in a directory from counting: A.B\C has no
    // extension.
    std::size_t dot = name.find_last_of(".\\:");
    if (dot == std::string_view::npos || name[dot] != '.') return {};
    return name.substr(dot);
}

bool HasExtension(std::string_view name, std::string_view extension) {
    return SameInAnyCase(Extension(name), extension);
}

std::string ReplaceExtension(std::string_view name, std::string_view newExtension) {
    std::string result(name.substr(0, name.size() - Extension(name).size()));
    result += newExtension;
    return result;
}

std::string TypeNameOf(std::string_view name) {
    std::string_view extension = Extension(name);
    // The test for empty is needed because substr(1, 3) throws on an empty view.
    return UpperCase(extension.empty() ? std::string_view() : extension.substr(1, 3));
}

TypeCode TypeCodeOf(std::string_view typeName) {
    auto found = std::find(kTypeNames.begin(), kTypeNames.end(), typeName);
    if (found == kTypeNames.end()) return kUnknownType;
    // Codes count from 1 in table order; the match is exact, case included.
    return static_cast<TypeCode>(found - kTypeNames.begin() + 1);
}

std::string_view FileNamePart(std::string_view line) {
    std::size_t separator = line.find_last_of("\\:");
    return separator == std::string_view::npos ? line : line.substr(separator + 1);
}

std::string MasterLine(std::string_view typeName, std::string_view listLine) {
    std::string line(typeName);
    line += '\\';
    line += listLine;
    return line;
}

std::string_view MasterLineType(std::string_view masterLine) {
    // Without a backslash, the whole line is returned.
    return masterLine.substr(0, masterLine.find('\\'));
}

std::string ArchiveNameOf(std::string_view masterLine) {
    std::string extension = ".";
    extension += MasterLineType(masterLine);
    // For example, ABC\ONE.XYZ becomes ONE.ABC.
    return ReplaceExtension(FileNamePart(masterLine), extension);
}
