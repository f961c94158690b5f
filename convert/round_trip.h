#pragma once
// An entry's way out of the archive and back, as both programs take it, with the proof that
// an untouched entry comes back byte for byte.
//
// After exporting an entry, the unpacker makes it again in memory from the files it exported,
// exactly as the repacker would, and compares. Where the entry does not come back (a palette
// that repeats a colour, a stream our encoder would write differently, a layout that keeps
// bytes no picture shows), a keep file beside the exported files holds the entry's own bytes
// and the fingerprint of the entry as made from those files. The repacker uses the kept bytes
// only while its files still make that same entry: a lossless re-save is no edit, and any real
// edit makes the entry anew from the files. Nothing reads the old archive.
//
// A keep file (unlisted, named after the list line with the extension ".KEEP"):
//   offset 0: the 4 characters "KEEP";
//   offset 4: the SHA-256 of the entry as made from the exported files (32 bytes);
//   offset 36: the entry's own bytes.

#include <optional>
#include <string>
#include <vector>

#include "converter.h"
#include "work_tree.h"

// The name of a list line's keep file.
std::string KeepFileName(std::string_view listLine);

struct ProvedExport {
    Export result;
    bool kept = false;  // the entry does not come back from its files: a keep file is among them
    // Making the entry from its files had something to say, which a repack says too. (Where
    // the proof takes its shortcut, the entry comes back exactly or is kept, and says nothing.)
    bool noted = false;
};

// The files of an entry and their proof (on any thread): a converted entry that does not come
// back gets its keep file, put first among its files; one whose files cannot be made back into
// an entry at all is carried as stored, with a warning that says why.
ProvedExport ExportAndProve(const Converter& converter, const EntryBytes& entry, const ConversionContext& context,
                            const WorkTree& tree, std::string_view typeName);

// A claimed list line on its way back: its prepared entry, and its keep file when it has one.
struct PreparedLine {
    PreparedEntry prepared;
    std::optional<Bytes> keep;
    std::string keepPath;  // for messages
};

// Prepares a claimed line and reads its keep file (on any thread).
PreparedLine PrepareLine(const Converter& converter, const TreeFiles& files, std::string_view listLine,
                         const ConversionContext& context);

// The entry of a prepared line at its turn: the kept bytes while the files still make the entry
// they made at unpack, else the entry made from them. What its conversion had to say goes into
// notes either way. A keep file that is not one is an error naming it.
Bytes FinishLine(PreparedLine& line, ImportState* state, std::vector<std::string>& notes);
