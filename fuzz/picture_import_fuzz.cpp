// The repacker's import of one picture, in a game directory of its own.
#include <algorithm>
#include <filesystem>

#include "archive_builder.h"
#include "failure.h"
#include "fuzz_entries.h"
#include "picture_colours.h"
#include "registry.h"
#include "round_trip.h"
#include "tree_files.h"
#include "scratch_directory.h"

namespace fs = std::filesystem;

// The first byte chooses the import: bit 0 a SET picture rather than an IMG one; bit 1 a headed
// IMG picture, whose ".MET" is the next 6 bytes; bit 2 a ".PAL" beside it, (byte >> 3) x 25
// bytes of it (a short one too), cut to the size of a full one. The rest is the PNG file.
void FuzzPictureImport(FuzzInput input) {
    if (input.empty()) return;
    std::uint8_t mode = input[0];
    input = input.subspan(1);
    bool set = (mode & 1) != 0;
    bool headed = !set && (mode & 2) != 0;
    bool palette = (mode & 4) != 0;
    std::size_t palSize = std::min<std::size_t>((mode >> 3) * 25, kPalFileSize);

    const ScratchDirectory& scratch = ScratchDirectory::Fresh();
    WorkTree tree(scratch.game().string());
    std::string type = set ? "SET" : "IMG";
    fs::path directory = tree.TypeDirectory(type);
    if (headed) {
        std::size_t metSize = std::min<std::size_t>(6, input.size());
        WriteFuzzFile(directory / "PIC.MET", input.data(), metSize);
        input = input.subspan(metSize);
    }
    if (palette) {
        Bytes pal(palSize);
        for (std::size_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<std::uint8_t>(i * 7);
        WriteFuzzFile(directory / "PIC.PAL", pal.data(), pal.size());
    }
    WriteFuzzFile(directory / "PIC.PNG", input.data(), input.size());

    try {
        ArchiveBuilder archive(tree.Archive(), 1);
        const Converter& converter = *ConverterFor(type);
        FuzzCheck(converter.Claims("PIC.PNG"), "a PNG line is claimed by its converter");
        PreparedLine prepared = PrepareLine(converter, DirectoryFiles(tree, type), "PIC.PNG", ConversionContext(BuiltInPalette));
        std::unique_ptr<ImportState> state = converter.NewImportState();
        std::vector<std::string> notes;
        archive.Add("PIC." + type, FinishLine(prepared, state.get(), notes));
    } catch (const Failure&) {
        // A picture the repacker refuses with a message: an expected outcome.
    }
    FuzzCheck(!fs::exists(tree.Archive() + ".tmp"), "an abandoned archive leaves no temporary file");
}
