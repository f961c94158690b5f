#pragma once
// One converter per entry type: the one place that says what an entry of its type becomes in
// the work tree, how it is carried when it cannot be converted, which list lines are its own,
// and how its files become the entry again. The programs' entry loops know no type: they ask
// the registry (registry.h) for an entry's converter and follow its answers.
//
// An entry goes out in one of two ways:
//   streamed: its file is its bytes as stored, passed through the converter's byte transform
//     (none, or the INF scrambling); the unpacker copies it without holding it whole;
//   converted: the unpacker reads the entry (on the main thread), Export makes its files (on any
//     thread), and they are written at the entry's turn.
// And comes back in one of two ways: a list line the converter claims is made by Prepare (on any
// thread) and Finish (in list order, where run-long state lives); any other line of its list is
// a file streamed back through the same byte transform.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bytes.h"
#include "files.h"
#include "frame.h"
#include "img.h"
#include "palette.h"
#include "sha256.h"

// How files that record a palette name the BuiltInPalette; the game's are named by their files.
inline constexpr std::string_view kBuiltInPaletteName = "built-in";

// What every conversion of one run shares: the palettes chosen at its start, and their names.
struct ConversionContext {
    Palette palette{};           // pictures without their own: the game's PAL.COL or the built-in one
    ColourTable colours{};       // the same palette as colour values
    Palette portraitPalette{};   // portraits and equipment: the game's CHARSHT.COL, or the palette above
    std::string paletteName{kBuiltInPaletteName};          // "PAL.COL" or "built-in"
    std::string portraitPaletteName{kBuiltInPaletteName};  // "CHARSHT.COL", or the name above
    // The palette the tree's pictures without their own were made in, as its record says:
    // the run's, unless the tree was unpacked with another.
    std::string picturePaletteName{kBuiltInPaletteName};

    explicit ConversionContext(const Palette& runPalette)
        : palette(runPalette), colours(PaletteColours(runPalette)), portraitPalette(runPalette) {}
    ConversionContext(const Palette& runPalette, std::string runPaletteName, const Palette& portraits,
                      std::string portraitsName)
        : palette(runPalette),
          colours(PaletteColours(runPalette)),
          portraitPalette(portraits),
          paletteName(std::move(runPaletteName)),
          portraitPaletteName(std::move(portraitsName)),
          picturePaletteName(paletteName) {}

    // The palette a picture without its own goes back in: the one it was made in. A palette
    // the run lacks is an error naming the picture and the palette file to put back.
    const Palette& PicturePalette(const std::string& picturePath) const;
};

// The run's palette of a name a tree file records ("PAL.COL", "CHARSHT.COL" or "built-in"), or
// nothing when the run lacks it (the game folder holds no valid file of that name) or the name
// is none of them.
const Palette* PaletteNamed(std::string_view name, const ConversionContext& context);
// Why a file made in a palette file the run lacks cannot go back: "has the colours of
// PAL.COL, but the game folder holds no valid PAL.COL; put the one it was unpacked with beside
// GLOBAL.BSA".
std::string MissingPalette(std::string_view name);

// An entry as the unpacker hands it to its converter.
struct EntryBytes {
    std::string name;
    std::uint32_t size = 0;  // as the directory gives it
    Bytes bytes;             // what the archive holds of it: fewer than size when the archive is cut short
    Bytes after;             // the bytes that follow it, as many as the converter asked for (zeros past the end)

    bool IsCut() const { return bytes.size() < size; }
};

// One file of the work tree as a converter makes it.
struct TreeFile {
    std::string name;
    Bytes bytes;
};

// A file shared by a type's converted entries: its name, the SHA-256 of its bytes, and how to
// make them. A folder that already holds the file with that fingerprint is left alone, and the
// bytes are never made for it: a large picture costs a read and a fingerprint, not its drawing.
struct FolderFile {
    std::string name;
    Sha256Digest fingerprint;
    std::function<Bytes()> bytes;
};

// A converted entry's files, written in this order; the list line is the name of one of them,
// and goes into the list as soon as that file is written.
struct ExportedFiles {
    std::vector<TreeFile> files;
    std::string listLine;
    // Makes the entry the repacker would make from these files, when the converter knows how
    // to exactly without reading them back: a shortcut of the proof (a picture whose indices
    // each come back as themselves needs no PNG decoded and mapped to show it).
    std::function<Bytes()> makeBack;
};

// An entry carried as stored: its file is its archive name holding its bytes, through the
// converter's stream transform. For a converter that streams every entry this is its
// conversion; for any other it is a fallback, and the warning line says why (it is empty only
// where another line already said it: an entry cut short by the end of the archive).
struct CarriedAsStored {
    std::string warning;
};

// A fallback's warning, in the one form every converter gives it: "WARNING: <what>; it is
// extracted as stored."
CarriedAsStored StoredBecause(const std::string& what);

using Export = std::variant<ExportedFiles, CarriedAsStored>;

// One picture of an entry as a window shows it: its palette indices, and where it stands (an
// animation frame's screen position; 0, 0 for everything else).
struct ShownPicture {
    Frame frame;
    int x = 0;
    int y = 0;
};

// The pictures an entry shows, in the colours the unpacker gives them: one for a picture or a
// tile strip, every frame for an animation.
struct EntryPictures {
    std::vector<ShownPicture> pictures;
    ColourTable colours{};
    bool ownPalette = false;  // the colours are the entry's own palette, not the run's
};

// An entry's pictures, or why it has none to show: the warning its export gives.
using Shown = std::variant<EntryPictures, CarriedAsStored>;

// The files beside a list line that its converter reads: on disk for the repacker, in memory
// for the unpacker's proof. Names are file names within the line's type directory.
class TreeFiles {
public:
    virtual ~TreeFiles() = default;
    // The whole file; a missing file is an error naming it.
    virtual Bytes Read(std::string_view name) const = 0;
    // At most maxBytes from the file's start, or nothing when no such file is there; any other
    // failure to read it is an error naming it.
    virtual std::optional<Bytes> ReadIfPresent(std::string_view name, std::size_t maxBytes = SIZE_MAX) const = 0;
    // The file's size in bytes; 0 when it cannot be told (reading it then says why).
    virtual std::uint64_t SizeOf(std::string_view name) const = 0;
    // How messages name the file.
    virtual std::string PathOf(std::string_view name) const = 0;
};

// What a converter keeps from one entry to the next while the repacker finishes entries in
// list order (the working palette of headed pictures); each converter defines its own.
class ImportState {
public:
    virtual ~ImportState() = default;
};

// A claimed list line's entry as far as it can be made on its own.
struct PreparedEntry {
    Bytes entry;  // the entry, unless finish makes it
    // Lines said at the entry's turn: what the conversion changed or could not keep.
    std::vector<std::string> notes;
    // Set when the entry takes part in run-long state: called at the entry's turn, in list
    // order, it makes or completes the entry and its notes.
    std::function<void(ImportState* state, PreparedEntry& prepared)> finish;
};

class Converter {
public:
    virtual ~Converter() = default;

    // ---- out of the archive ----

    // Whether every entry is carried as stored, so the unpacker streams it rather than reading
    // it whole.
    virtual bool Streams() const { return false; }
    // How many bytes after the entry its conversion reads (a picture of a fixed size may reach
    // past a short entry).
    virtual std::uint64_t BytesAfter(const std::string& /*name*/, std::uint32_t /*size*/) const { return 0; }
    // The files of a converted entry, or why it is carried as stored. Runs on any thread.
    virtual Export ExportEntry(const EntryBytes& entry, const ConversionContext& context) const = 0;

    // Files that lie beside the type's converted entries, unlisted, shared by them all (the
    // tileset every map is drawn with): written before the type's first converted entry of a
    // run, where they are missing or differ. None for most types.
    virtual const std::vector<FolderFile>& FolderFiles() const;

    // The pictures of an entry, for a window to show, or the warning the unpacker gives for an
    // entry it carries as stored; nothing for a type that holds no pictures.
    virtual std::optional<Shown> Pictures(const EntryBytes& /*entry*/, const ConversionContext& /*context*/) const {
        return std::nullopt;
    }

    // ---- both ways ----

    // What streaming does to each piece of a streamed file, both ways; nothing for most types.
    virtual PieceTransform StreamTransform() const { return {}; }

    // ---- back into the archive ----

    // Whether a line of this type's list names a converted file of this converter; every other
    // line names a streamed file.
    virtual bool Claims(std::string_view listLine) const = 0;
    // The entry of a claimed line, as far as it can be made on its own. Runs on any thread;
    // throws a Failure naming the file when a file cannot be read or used. (An unclaimed line's
    // entry is its file through the stream transform, which the repacker streams; a converter
    // that claims no line has nothing to prepare.)
    virtual PreparedEntry Prepare(const TreeFiles& files, std::string_view listLine,
                                  const ConversionContext& context) const;
    // About the most memory preparing a claimed line holds, in bytes, as far as it can be told
    // before its files are read (a picture's size from its PNG header); the repacker prepares
    // lines ahead only within a bound of these. By default, a few times its file's size.
    virtual std::uint64_t PrepareCost(const TreeFiles& files, std::string_view listLine) const;
    // The names of the files a claimed line's entry is made from, whether they are there or not:
    // the line's own file, and the side files Prepare reads when they are there. (The keep file
    // is the proof's, not the converter's.) By default the line's file alone.
    virtual std::vector<std::string> LineFiles(std::string_view listLine) const { return {std::string(listLine)}; }

    // The state Finish steps share over a run, when the converter has any.
    virtual std::unique_ptr<ImportState> NewImportState() const { return nullptr; }
};
