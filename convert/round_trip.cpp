/*
 * Checks at unpack that an entry can be rebuilt from its exported files, and chooses at repack
 * between the rebuilt and the kept bytes. ExportAndProve does the whole rebuild at once, while
 * PrepareLine and FinishLine split it so that the finishing step can use state the caller passes
 * from line to line. Both ways must build the same bytes from the same files, because a keep file
 * is used only when the SHA-256 of the rebuilt entry matches the one stored in it.
 */
#include "round_trip.h"

#include <algorithm>
#include <cstring>

#include "failure.h"
#include "sha256.h"
#include "tree_files.h"
#include "type_names.h"

namespace {

constexpr char kKeepMagic[4] = {'K', 'E', 'E', 'P'};
// 4 bytes of magic and 32 of digest: the entry's own bytes start at offset 36.
constexpr std::size_t kKeepHeaderSize = sizeof kKeepMagic + std::tuple_size_v<Sha256Digest>;

Bytes EncodeKeepFile(const Bytes& made, const Bytes& own) {
    Bytes keep(kKeepMagic, kKeepMagic + sizeof kKeepMagic);
    Sha256Digest fingerprint = Sha256(made);
    keep.insert(keep.end(), fingerprint.begin(), fingerprint.end());
    keep.insert(keep.end(), own.begin(), own.end());
    return keep;
}

// The entry made from the files, as the repacker makes it: prepared, then finished with the
// state a run starts with. Says in noted whether making it had anything to say.
Bytes MakeEntry(const Converter& converter, const TreeFiles& files, std::string_view listLine,
                const ConversionContext& context, bool& noted) {
    PreparedEntry prepared = converter.Prepare(files, listLine, context);
    // finish is optional and works on prepared itself, so the notes and the entry are read only
    // after it has run.
    if (prepared.finish) prepared.finish(converter.NewImportState().get(), prepared);
    noted = !prepared.notes.empty();
    return std::move(prepared.entry);
}

}  // namespace

std::string KeepFileName(std::string_view listLine) { return ReplaceExtension(listLine, ".KEEP"); }

ProvedExport ExportAndProve(const Converter& converter, const EntryBytes& entry, const ConversionContext& context,
                            const WorkTree& tree, std::string_view typeName) {
    Export result = converter.ExportEntry(entry, context);
    auto* exported = std::get_if<ExportedFiles>(&result);
    // An export that holds no files has nothing to rebuild and is passed on as it is.
    if (exported == nullptr) return {std::move(result), false};

    Bytes made;
    bool noted = false;
    try {
        made = exported->makeBack ? exported->makeBack()
                                  : MakeEntry(converter, ExportedFileSet(*exported, tree, typeName),
                                              exported->listLine, context, noted);
        // Cleared once used, so the returned result does not carry the function and what it holds.
        exported->makeBack = nullptr;
    } catch (const Failure& failure) {
        // The exported files are given up here, since result is not returned.
        return {StoredBecause(entry.name + " cannot be made again from its files (" + failure.what() + ")"), false};
    }
    if (made == entry.bytes) return {std::move(result), false, noted};
    // exported points into result, so the keep file has to be added before result is moved out.
    exported->files.insert(exported->files.begin(),
                           TreeFile{KeepFileName(exported->listLine), EncodeKeepFile(made, entry.bytes)});
    return {std::move(result), true, noted};
}

PreparedLine PrepareLine(const Converter& converter, const TreeFiles& files, std::string_view listLine,
                         const ConversionContext& context) {
    PreparedLine line;
    line.prepared = converter.Prepare(files, listLine, context);
    std::string keepName = KeepFileName(listLine);
    line.keep = files.ReadIfPresent(keepName);
    line.keepPath = files.PathOf(keepName);
    return line;
}

Bytes FinishLine(PreparedLine& line, ImportState* state, std::vector<std::string>& notes) {
    PreparedEntry& prepared = line.prepared;
    if (prepared.finish) prepared.finish(state, prepared);
    // A reference, so it shows the entry as finish left it.
    Bytes& made = prepared.entry;
    // What the conversion said of the files holds whichever bytes go in: a pixel painted
    // outside a frame is left out of the made entry, and the kept bytes never had it.
    notes.insert(notes.end(), prepared.notes.begin(), prepared.notes.end());
    if (line.keep) {
        const Bytes& keep = *line.keep;
        // The size test guards the reads of magic and digest. A file of exactly 36 bytes passes
        // and stands for an empty entry.
        if (keep.size() < kKeepHeaderSize || !std::equal(kKeepMagic, kKeepMagic + sizeof kKeepMagic, keep.begin())) {
            throw InputError("The file " + line.keepPath +
                             " is not a keep file that unpackbsa wrote; delete it to make its entry from its files");
        }
        Sha256Digest fingerprint = Sha256(made);
        if (std::equal(fingerprint.begin(), fingerprint.end(), keep.begin() + sizeof kKeepMagic)) {
            return Bytes(keep.begin() + kKeepHeaderSize, keep.end());
        }
    }
    return std::move(made);
}
