// The repacker's import of one animation as a whole: its sheet and its side file together,
// through the animation converters' Prepare. What it makes must be an entry of its type.
#include <algorithm>
#include <string>
#include <string_view>

#include "cfa.h"
#include "cif.h"
#include "dfa.h"
#include "failure.h"
#include "fuzz_entries.h"
#include "registry.h"
#include "side_file.h"
#include "tree_files.h"
#include "type_names.h"

namespace {

struct SheetLine {
    std::string_view type;
    std::string_view line;  // BRASS.PNG makes a CIF of one of the headerless names
};

constexpr SheetLine kSheetLines[] = {{"CIF", "ANIM.PNG"}, {"CFA", "ANIM.PNG"}, {"DFA", "ANIM.PNG"}, {"CIF", "BRASS.PNG"}};

bool Decodes(std::string_view type, std::string_view name, const Bytes& entry) {
    if (type == "CIF") return static_cast<bool>(DecodeCif(name, entry));
    if (type == "CFA") return static_cast<bool>(DecodeCfa(entry));
    return static_cast<bool>(DecodeDfa(entry));
}

}  // namespace

// The first byte chooses the type and line (kSheetLines), the next two are the side file's
// length (little-endian), then come the side file and the PNG file.
void FuzzSheetImport(FuzzInput input) {
    if (input.size() < 3) return;
    const SheetLine& sheet = kSheetLines[input[0] % std::size(kSheetLines)];
    const std::size_t sideSize = std::min<std::size_t>(input[1] | std::size_t{input[2]} << 8, input.size() - 3);
    FuzzInput side = input.subspan(3, sideSize);
    FuzzInput png = input.subspan(3 + sideSize);

    const std::string type(sheet.type);
    const std::string line(sheet.line);
    ExportedFiles exported{{{SideFileName(line, type), Bytes(side.begin(), side.end())}, {line, Bytes(png.begin(), png.end())}},
                           line,
                           {}};
    const WorkTree tree("/fuzz");
    const ExportedFileSet files(exported, tree, type);
    const Converter& converter = *ConverterFor(type);
    FuzzCheck(converter.Claims(line), "a PNG line is claimed by its converter");
    converter.PrepareCost(files, line);
    PreparedEntry prepared;
    try {
        prepared = converter.Prepare(files, line, ConversionContext(BuiltInPalette));
    } catch (const Failure&) {
        return;  // a sheet or side file the repacker refuses with a message: an expected outcome
    }
    FuzzCheck(Decodes(type, ReplaceExtension(line, "." + type), prepared.entry),
              "the entry made of a sheet and its side file decodes");
}
