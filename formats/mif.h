#pragma once
// MIF entries: the game's maps (dungeons, interiors, city blocks), one or more levels of cells.
// All numbers are little-endian.
//
// A MIF is a run of chunks, each a 4-letter tag, a u16 length and that many bytes of data:
//   MHDR (61 bytes): u8 unknown, u8 entry count, u16 x 4 start points' x, u16 x 4 their y,
//     u8 starting level, u8 level count, u8 unknown, u16 width, u16 depth (in cells), then 36
//     unknown bytes. Start points are in the game's units, 128 to a cell.
//   then the levels: each a LEVL tag and a u16 size, followed by the level's chunks. The size
//     should be the sum of those chunks, but is not always (one known map states six bytes
//     fewer), so a level's chunks are read by their own lengths up to the next LEVL or the end.
// A level's chunks come in any order:
//   NAME, INFO   the level's name and the INF entry of its textures, zero-terminated, padded;
//   NUMF         one byte;
//   FLOR, MAP1, MAP2  the floor, the walls and the walls above: a u16 decoded size, then a
//     type-08 stream (compression08.h) of that many bytes; they begin with the grid, width x
//     depth u16 cells row after row, and whatever follows the grid is kept;
//   LOCK, TRIG, TARG  records of 3 (x, y, lock level), 4 (x, y, text, sound) and 2 (x, y) bytes;
//     x and y are cells;
//   any other tag (FLAT, INNS, LOOT, STOR, ...): kept as bytes, in its place.
// The first chunk of each known tag in a level is read into its field; a second one of the
// same tag is kept as bytes, in its place, like an unknown one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "result.h"
#include "sha256.h"

inline constexpr std::size_t kMifChunkHeaderSize = 6;  // tag and length
inline constexpr std::size_t kMifHeaderSize = 61;      // MHDR's data
inline constexpr std::size_t kMifHeaderUnknownSize = kMifHeaderSize - 25;
inline constexpr std::size_t kMifStartPoints = 4;
inline constexpr std::size_t kMifMostLevels = 255;
// A chunk's length and a layer's decoded size are 16 bits.
inline constexpr std::size_t kMifMostChunkData = 0xFFFF;

// The layer chunks, in the order MifLevel::layers holds them.
inline constexpr std::array<std::string_view, 3> kMifLayerTags = {"FLOR", "MAP1", "MAP2"};

struct MifHeader {
    std::uint8_t unknown0 = 0;     // byte 0
    std::uint8_t entryCount = 0;   // byte 1
    std::array<std::uint16_t, kMifStartPoints> startX{};
    std::array<std::uint16_t, kMifStartPoints> startY{};
    std::uint8_t startingLevel = 0;
    std::uint8_t unknown20 = 0;    // byte 20, after the level count
    std::uint16_t width = 0;       // cells, of every layer
    std::uint16_t depth = 0;
    std::array<std::uint8_t, kMifHeaderUnknownSize> unknown25{};  // bytes 25 to 60
    bool operator==(const MifHeader&) const = default;
};

// NAME or INFO: the text up to the first zero, and the chunk's length (the text, its zero and
// the padding).
struct MifText {
    std::string text;
    std::size_t size = 0;
    bool operator==(const MifText&) const = default;
};

struct MifLayer {
    std::vector<std::uint16_t> cells;  // width x depth, row after row
    Bytes pastGrid;                    // what the decoded size holds after the grid
    Bytes stream;                      // the type-08 stream it was read from; empty for a layer made anew
    bool operator==(const MifLayer&) const = default;
};

// What a layer decodes to: its cells, then the bytes past the grid.
Bytes MifLayerBytes(const MifLayer& layer);

// Type-08 streams of layers, by MifLayerKey. Compressing a layer is by far the dearest part of
// writing a map; a layer whose place and bytes are known keeps the stream it was read from,
// which is also what makes a map from another encoder come back byte for byte.
using MifKnownStreams = std::map<Sha256Digest, Bytes>;

// The SHA-256 of a layer's level (counting from 0), its index in kMifLayerTags and what it
// decodes to (MifLayerBytes).
Sha256Digest MifLayerKey(std::size_t level, std::size_t layer, const MifLayer& cells);


struct MifLock {
    std::uint8_t x = 0, y = 0, level = 0;
    bool operator==(const MifLock&) const = default;
};
struct MifTrigger {
    std::uint8_t x = 0, y = 0, text = 0, sound = 0;
    bool operator==(const MifTrigger&) const = default;
};
struct MifTarget {
    std::uint8_t x = 0, y = 0;
    bool operator==(const MifTarget&) const = default;
};

// A chunk carried as its bytes.
struct MifChunk {
    std::string tag;
    Bytes data;
    bool operator==(const MifChunk&) const = default;
};

struct MifLevel {
    std::vector<std::string> order;  // the tag of each chunk, in the level's order
    // The fields of the known tags; each means something only while its tag is in order.
    MifText name;
    MifText info;
    std::uint8_t numf = 0;
    std::array<MifLayer, 3> layers;  // FLOR, MAP1, MAP2
    std::vector<MifLock> locks;
    std::vector<MifTrigger> triggers;
    std::vector<MifTarget> targets;
    std::vector<MifChunk> kept;   // the chunks kept as bytes, in order
    // The LEVL size as read, when it is not the sum of the chunks; the encoder always writes that sum.
    std::optional<std::size_t> statedSize;
    bool operator==(const MifLevel&) const = default;
};

struct MifFile {
    MifHeader header;
    std::vector<MifLevel> levels;  // the header's level count is their number
    bool operator==(const MifFile&) const = default;
};

// The keys of the layers of a file as read. Making an untouched entry back from its map makes
// the very layers that were read, and a layer that holds the cells read at its place has the
// key worked out for them: comparing the cells costs a fraction of hashing them again.
class MifLayerKeys {
public:
    MifLayerKeys() = default;  // knows no layer: every key is worked out
    explicit MifLayerKeys(MifFile read);

    // MifLayerKey of a layer.
    Sha256Digest Of(std::size_t level, std::size_t layer, const MifLayer& cells) const;

    // The streams of the layers read, by key.
    MifKnownStreams Streams() const;

private:
    MifFile read_;
    std::vector<std::array<Sha256Digest, 3>> keys_;  // of each level's layers; of a stream only
};

// The streams of the layers read from an entry.
inline MifKnownStreams KnownStreams(const MifFile& file) { return MifLayerKeys(file).Streams(); }

// Whether a tag is a 4-letter chunk tag as chunk orders spell it: printable, no space.
bool IsMifTag(std::string_view tag);

// Whether the chunk at index of a level's order is read into a field (the first of a known
// tag) rather than kept as bytes.
bool MifChunkIsRead(const std::vector<std::string>& order, std::size_t index);

// The header and levels of a MIF entry, or the reason (damage) they cannot be read: a chunk
// that runs past the end, an MHDR that is not first or not 61 bytes, a chunk before the first
// level, a tag that is not text, a layer whose stream ends before its decoded size or whose
// grid is bigger than it, records that are not whole, a NUMF that is not one byte.
Result<MifFile> DecodeMif(std::span<const std::uint8_t> entry);

// The entry written anew: every length, the decoded sizes, the LEVL sizes and the level
// count computed from the model; a layer whose key is known takes its known stream, any
// other is compressed with EncodeType08 (the layers' own streams are not used). Refused, with the reason,
// for a layer that is not width x depth, more than 255 levels, or a chunk whose data would be
// longer than its 16-bit length holds.
// keys may know the keys of layers read.
Result<Bytes> EncodeMif(const MifFile& file, const MifKnownStreams& known = {}, const MifLayerKeys& keys = {});
