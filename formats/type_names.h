#pragma once
// Entry types and the naming rules between archive entries and work-tree files.
//
// An entry's type name is what follows the last dot of its name (a dot with a "\" or ":" after
// it does not count), at most three characters, a-z upper-cased. The eleven known type names
// classify entries, name the work-tree directories and, in the repacker, become the extension
// of each rebuilt archive name.

#include <array>
#include <string>
#include <string_view>

enum TypeCode : int {
    kUnknownType = 0,
    kMif = 1,
    kVoc = 2,
    kXmi = 3,
    kXfm = 4,
    kCfa = 5,
    kDfa = 6,
    kCif = 7,
    kRmd = 8,
    kInf = 9,
    kSet = 10,
    kImg = 11,
};

// The eleven type names in TypeCode order 1 to 11, the order in which lists are read.
inline constexpr std::array<std::string_view, 11> kTypeNames = {
    "MIF", "VOC", "XMI", "XFM", "CFA", "DFA", "CIF", "RMD", "INF", "SET", "IMG"};

// The same eleven in the order the unpacker makes their work-tree directories, before it reads
// any entry; a directory that cannot be made is reported in this order.
inline constexpr std::array<std::string_view, 11> kTreeDirectoryOrder = {
    "SET", "IMG", "RMD", "DFA", "CFA", "CIF", "VOC", "XMI", "XFM", "INF", "MIF"};

// The text with a-z upper-cased, as names are compared.
std::string UpperCase(std::string_view text);

// Whether two names are the same but for the case of a-z.
bool SameInAnyCase(std::string_view a, std::string_view b);

// The text from the name's last dot on, or empty when there is no such dot.
std::string_view Extension(std::string_view name);

// Whether the name's extension is the given one (".WAV"), a-z and A-Z alike.
bool HasExtension(std::string_view name, std::string_view extension);

// The name with its extension (if any) cut off and newExtension appended.
std::string ReplaceExtension(std::string_view name, std::string_view newExtension);

// The type name of an archive name: up to three characters of its extension, a-z upper-cased.
std::string TypeNameOf(std::string_view name);

// The TypeCode of a type name, kUnknownType when it is not one of the eleven.
TypeCode TypeCodeOf(std::string_view typeName);

// The text after the last "\" or ":" of a line.
std::string_view FileNamePart(std::string_view line);

// A list line joined to its type: "IMG" and "CITY.PNG" give IMG\CITY.PNG.
std::string MasterLine(std::string_view typeName, std::string_view listLine);

// The type name that starts a master line.
std::string_view MasterLineType(std::string_view masterLine);

// The archive name of a master line: its file-name part with the extension replaced by a dot
// and the type name (IMG\CITY.PNG gives CITY.IMG).
std::string ArchiveNameOf(std::string_view masterLine);
