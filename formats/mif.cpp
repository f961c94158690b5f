/*
 * Turns the bytes of a MIF entry into a MifFile and back, so that a map can be edited and its
 * untouched parts written as they were. DecodeMif reads the header first, because the layers are
 * checked against its width and depth, then hands each chunk to ReadChunk, which fills a field of
 * the current level or keeps the bytes. Each level's order list records the chunk sequence, and
 * EncodeMif replays it, with MifChunkIsRead deciding for both directions which chunks live in
 * fields. MifLayerKeys, built from a decoded file, supplies the streams and keys that let
 * EncodeMif reuse a layer's stream instead of compressing it. Failures come back as text: the
 * inner functions give part of a sentence, and their callers put the chunk and level before it.
 */
#include "mif.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "compression08.h"

namespace {

constexpr std::string_view kHeaderTag = "MHDR";
constexpr std::string_view kLevelTag = "LEVL";
constexpr std::string_view kNameTag = "NAME";
constexpr std::string_view kInfoTag = "INFO";
constexpr std::string_view kNumfTag = "NUMF";
constexpr std::string_view kLockTag = "LOCK";
constexpr std::string_view kTriggerTag = "TRIG";
constexpr std::string_view kTargetTag = "TARG";
constexpr std::size_t kLockSize = 3;
constexpr std::size_t kTriggerSize = 4;
constexpr std::size_t kTargetSize = 2;

// The entry must hold four bytes from offset on; nothing is checked here, so DecodeMif first makes
// sure that a whole chunk header is left.
std::string TagAt(std::span<const std::uint8_t> entry, std::size_t offset) {
    return std::string(entry.begin() + offset, entry.begin() + offset + 4);
}

// Messages count levels from 1, so index 0 reads "level 1", while the layer keys count from 0.
std::string LevelText(std::size_t index) { return "level " + std::to_string(index + 1); }

// The index in kMifLayerTags of a layer tag, or nothing.
std::optional<std::size_t> LayerIndex(std::string_view tag) {
    auto found = std::find(kMifLayerTags.begin(), kMifLayerTags.end(), tag);
    if (found == kMifLayerTags.end()) return std::nullopt;
    return static_cast<std::size_t>(found - kMifLayerTags.begin());
}

// LayerIndex counts here by whether it holds a value, not by the value itself, so FLOR at index 0
// is still a known tag. A tag added here also needs a branch in both ReadChunk and ChunkData, or
// its data is dropped on reading and written empty.
bool IsKnownTag(std::string_view tag) {
    return tag == kNameTag || tag == kInfoTag || tag == kNumfTag || tag == kLockTag || tag == kTriggerTag ||
           tag == kTargetTag || LayerIndex(tag);
}

// Expects all 61 bytes to be present, which DecodeMif checks beforehand.
MifHeader ReadHeader(const std::uint8_t* data) {
    MifHeader header;
    header.unknown0 = data[0];
    header.entryCount = data[1];
    for (std::size_t k = 0; k < kMifStartPoints; ++k) {
        header.startX[k] = ReadU16(data + 2 + 2 * k);
        header.startY[k] = ReadU16(data + 10 + 2 * k);
    }
    // Byte 19, the level count, is passed over: the levels are counted by their LEVL chunks, and
    // EncodeMif writes that number back.
    header.startingLevel = data[18];
    header.unknown20 = data[20];
    header.width = ReadU16(data + 21);
    header.depth = ReadU16(data + 23);
    std::copy(data + 25, data + kMifHeaderSize, header.unknown25.begin());
    return header;
}

// Text without a zero takes the whole chunk, as find then returns the end.
MifText ReadText(std::span<const std::uint8_t> data) {
    auto end = std::find(data.begin(), data.end(), 0);
    return {std::string(data.begin(), end), data.size()};
}

// A layer's cells from and to its little-endian words: a copy where the machine is
// little-endian, as the layers are the bulk of a map. A layer of no cells copies nothing: its
// vector may hold no storage at all, and memcpy must not be given a null pointer.
void CopyWords(const std::uint8_t* words, std::vector<std::uint16_t>& cells) {
    if (cells.empty()) return;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(cells.data(), words, 2 * cells.size());
    } else {
        for (std::size_t k = 0; k < cells.size(); ++k) cells[k] = ReadU16(words + 2 * k);
    }
}

// The words must already have room for two bytes per cell; the vector's size alone decides how
// much is written.
void CopyWords(const std::vector<std::uint16_t>& cells, std::uint8_t* words) {
    if (cells.empty()) return;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(words, cells.data(), 2 * cells.size());
    } else {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            words[2 * k] = static_cast<std::uint8_t>(cells[k]);
            words[2 * k + 1] = static_cast<std::uint8_t>(cells[k] >> 8);
        }
    }
}

// Reads a layer chunk's data into layer, or says why it cannot be.
std::optional<std::string> ReadLayer(std::span<const std::uint8_t> data, const MifHeader& header, MifLayer& layer) {
    if (data.size() < kType08CountSize) return "is too short to hold its decoded size";
    const std::size_t decodedSize = ReadU16(data.data());
    // The product is taken in 64 bits because twice the largest grid, 65,535 x 65,535 cells, does
    // not fit in 32.
    const std::uint64_t cells = std::uint64_t{header.width} * header.depth;
    // Checked before anything is decoded or resized, which also bounds the cells at 32,767. A 64 x
    // 64 grid needs 8,192 bytes, so a decoded size of 8,200 passes and leaves 8 bytes for
    // pastGrid.
    if (2 * cells > decodedSize) {
        return "has a grid of " + std::to_string(header.width) + " x " + std::to_string(header.depth) +
               " cells, bigger than its decoded size of " + std::to_string(decodedSize) + " bytes";
    }
    std::optional<Bytes> decoded = DecodeType08(data.subspan(kType08CountSize), decodedSize);
    if (!decoded) return "ends before its decoded size of " + std::to_string(decodedSize) + " bytes";
    layer.cells.resize(static_cast<std::size_t>(cells));
    CopyWords(decoded->data(), layer.cells);
    layer.pastGrid.assign(decoded->begin() + static_cast<std::ptrdiff_t>(2 * cells), decoded->end());
    // The stream is stored without the decoded size before it; LayerData puts a newly computed
    // size in front when it writes the stream again.
    layer.stream.assign(data.begin() + kType08CountSize, data.end());
    return std::nullopt;
}

// Reads one chunk of a level into its field (or keeps it), or says why it cannot be.
std::optional<std::string> ReadChunk(const std::string& tag, std::span<const std::uint8_t> data, const MifHeader& header,
                                     MifLevel& level) {
    // The tag goes into the order before the test below, which looks at the last index and
    // searches only the entries ahead of it. Kept chunks are recorded here too, so their place
    // among the others is not lost.
    level.order.push_back(tag);
    if (!MifChunkIsRead(level.order, level.order.size() - 1)) {
        level.kept.push_back({tag, Bytes(data.begin(), data.end())});
        return std::nullopt;
    }
    // Checks that the data divides evenly into records, so the loops below can index a whole
    // record without running past the end. Seven bytes of LOCK are refused, as 7 % 3 is 1; an
    // empty chunk passes and gives no records.
    auto records = [&](std::size_t size) -> std::optional<std::string> {
        if (data.size() % size == 0) return std::nullopt;
        return "of " + std::to_string(data.size()) + " bytes is not whole " + std::to_string(size) + "-byte records";
    };
    if (tag == kNameTag) {
        level.name = ReadText(data);
    } else if (tag == kInfoTag) {
        level.info = ReadText(data);
    } else if (tag == kNumfTag) {
        if (data.size() != 1) return "is " + std::to_string(data.size()) + " bytes, not one";
        level.numf = data[0];
    } else if (std::optional<std::size_t> layer = LayerIndex(tag)) {
        return ReadLayer(data, header, level.layers[*layer]);
    } else if (tag == kLockTag) {
        if (auto problem = records(kLockSize)) return problem;
        for (std::size_t at = 0; at < data.size(); at += kLockSize) level.locks.push_back({data[at], data[at + 1], data[at + 2]});
    } else if (tag == kTriggerTag) {
        if (auto problem = records(kTriggerSize)) return problem;
        for (std::size_t at = 0; at < data.size(); at += kTriggerSize) {
            level.triggers.push_back({data[at], data[at + 1], data[at + 2], data[at + 3]});
        }
    } else if (tag == kTargetTag) {
        if (auto problem = records(kTargetSize)) return problem;
        for (std::size_t at = 0; at < data.size(); at += kTargetSize) level.targets.push_back({data[at], data[at + 1]});
    }
    return std::nullopt;
}

// Keeps the LEVL size read only where it is not the size of the level's chunks.
void NoteStatedSize(MifLevel& level, std::size_t chunksSize) {
    if (level.statedSize == chunksSize) level.statedSize.reset();
}

// The length is cut to 16 bits without a check, so callers must refuse data above
// kMifMostChunkData first; the header's 61 bytes need no such test.
void AppendChunk(Bytes& out, std::string_view tag, const Bytes& data) {
    out.insert(out.end(), tag.begin(), tag.end());
    AppendU16(out, static_cast<std::uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

Bytes TextData(const MifText& text) {
    Bytes data(text.text.begin(), text.text.end());
    // Pads to the chunk length that was read, but grows when the text no longer fits with its
    // zero. "CAVE" with size 16 gives 16 bytes, the last 12 of them zero; a text of 20 characters
    // with size 16 gives 21.
    data.resize(std::max(text.size, text.text.size() + 1), 0);
    return data;
}

// Builds a layer chunk's data: the decoded size, then a stream that is either looked up by key or
// compressed now. The known stream is taken without being decoded again, relying on the key, which
// covers the layer's place and its decoded bytes.
Result<Bytes> LayerData(const MifLayer& layer, const MifHeader& header, const MifKnownStreams& known,
                        const MifLayerKeys& keys, std::size_t levelIndex, std::size_t layerIndex,
                        const std::string& what) {
    if (layer.cells.size() != std::size_t{header.width} * header.depth) {
        return Problem{what + " holds " + std::to_string(layer.cells.size()) + " cells, not " +
                       std::to_string(header.width) + " x " + std::to_string(header.depth)};
    }
    const std::size_t decodedSize = 2 * layer.cells.size() + layer.pastGrid.size();
    // This limit is on the decoded size, which has its own 16-bit field; the compressed chunk's
    // length is a separate limit that EncodeMif tests afterwards.
    if (decodedSize > kMifMostChunkData) {
        return Problem{what + " decodes to " + std::to_string(decodedSize) + " bytes, more than 65,535"};
    }
    std::optional<Bytes> stream;
    // With no known streams the key is not even worked out, which saves hashing every layer when
    // nothing could be found.
    if (auto found = known.empty() ? known.end() : known.find(keys.Of(levelIndex, layerIndex, layer));
        found != known.end()) {
        stream = found->second;
    } else {
        stream = EncodeType08(MifLayerBytes(layer));
    }
    if (!stream) return Problem{what + " cannot be compressed"};
    Bytes data;
    data.reserve(kType08CountSize + stream->size());
    AppendU16(data, static_cast<std::uint16_t>(decodedSize));
    data.insert(data.end(), stream->begin(), stream->end());
    return data;
}

// The data of the read chunk of tag in level.
Result<Bytes> ChunkData(const std::string& tag, const MifLevel& level, std::size_t levelIndex, const MifHeader& header,
                        const MifKnownStreams& known, const MifLayerKeys& keys, const std::string& what) {
    // Stays empty for a record chunk whose list is empty, so a LOCK tag in the order with no locks
    // is still written, with length 0.
    Bytes data;
    if (tag == kNameTag) return TextData(level.name);
    if (tag == kInfoTag) return TextData(level.info);
    if (tag == kNumfTag) return Bytes{level.numf};
    if (std::optional<std::size_t> layer = LayerIndex(tag)) {
        return LayerData(level.layers[*layer], header, known, keys, levelIndex, *layer, what);
    }
    if (tag == kLockTag) {
        for (const MifLock& lock : level.locks) data.insert(data.end(), {lock.x, lock.y, lock.level});
    } else if (tag == kTriggerTag) {
        for (const MifTrigger& trigger : level.triggers) {
            data.insert(data.end(), {trigger.x, trigger.y, trigger.text, trigger.sound});
        }
    } else if (tag == kTargetTag) {
        for (const MifTarget& target : level.targets) data.insert(data.end(), {target.x, target.y});
    }
    return data;
}

}  // namespace

Bytes MifLayerBytes(const MifLayer& layer) {
    Bytes bytes(2 * layer.cells.size());
    CopyWords(layer.cells, bytes.data());
    bytes.insert(bytes.end(), layer.pastGrid.begin(), layer.pastGrid.end());
    return bytes;
}

// Hashes the place first, so equal cells on two levels or in two layers get different keys and
// each can keep its own stream. The cells and pastGrid are fed one after the other with no lengths
// between them, so the key depends on the decoded bytes and not on where the grid ends.
Sha256Digest MifLayerKey(std::size_t level, std::size_t layer, const MifLayer& cells) {
    Bytes place;
    AppendU32(place, static_cast<std::uint32_t>(level));
    place.push_back(static_cast<std::uint8_t>(layer));
    Sha256Stream key;
    key.Update(place);
    // The cells as little-endian words: their own memory where the machine is little-endian.
    if constexpr (std::endian::native == std::endian::little) {
        // Both branches must feed the same bytes, or a key would differ between machines; hashing
        // the vector's own memory spares a copy of the layer.
        key.Update({reinterpret_cast<const std::uint8_t*>(cells.cells.data()), 2 * cells.cells.size()});
    } else {
        Bytes words(2 * cells.cells.size());
        CopyWords(cells.cells, words.data());
        key.Update(words);
    }
    key.Update(cells.pastGrid);
    return key.Finish();
}

// keys_ is sized from read_, not from the parameter, which has been moved from by then. This
// relies on read_ being declared before keys_ in the class, since members are initialised in that
// order.
MifLayerKeys::MifLayerKeys(MifFile read) : read_(std::move(read)), keys_(read_.levels.size()) {
    for (std::size_t level = 0; level < read_.levels.size(); ++level) {
        for (std::size_t layer = 0; layer < kMifLayerTags.size(); ++layer) {
            const MifLayer& cells = read_.levels[level].layers[layer];
            // A layer without a stream keeps a default digest that is not its key, so Of and
            // Streams make the same test before they use keys_.
            if (!cells.stream.empty()) keys_[level][layer] = MifLayerKey(level, layer, cells);
        }
    }
}

// Gives the same digest as MifLayerKey, by a shorter way when the layer equals the one read at
// that place. A level beyond those read, such as one added to the map, is hashed; layer must be a
// valid index into kMifLayerTags.
Sha256Digest MifLayerKeys::Of(std::size_t level, std::size_t layer, const MifLayer& cells) const {
    if (level < read_.levels.size()) {
        const MifLayer& read = read_.levels[level].layers[layer];
        if (!read.stream.empty() && read.cells == cells.cells && read.pastGrid == cells.pastGrid) {
            return keys_[level][layer];
        }
    }
    return MifLayerKey(level, layer, cells);
}

MifKnownStreams MifLayerKeys::Streams() const {
    MifKnownStreams known;
    for (std::size_t level = 0; level < read_.levels.size(); ++level) {
        for (std::size_t layer = 0; layer < kMifLayerTags.size(); ++layer) {
            const MifLayer& cells = read_.levels[level].layers[layer];
            if (!cells.stream.empty()) known.emplace(keys_[level][layer], cells.stream);
        }
    }
    return known;
}

bool IsMifTag(std::string_view tag) {
    // Digits and punctuation pass, as MAP1 needs. Bytes above 0x7E fail whether char is signed or
    // not: they are either negative, and so below the space, or above '~'.
    return tag.size() == 4 && std::all_of(tag.begin(), tag.end(), [](char c) { return c > ' ' && c <= '~'; });
}

// Index must lie within order. In FLOR, MAP1, FLOR the chunk at 0 is read into its field and the
// one at 2 is kept, because the search before index 2 finds the first. DecodeMif and EncodeMif
// must share this rule, or a chunk would be written from the wrong place.
bool MifChunkIsRead(const std::vector<std::string>& order, std::size_t index) {
    const std::string& tag = order[index];
    return IsKnownTag(tag) && std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(index), tag) ==
                                  order.begin() + static_cast<std::ptrdiff_t>(index);
}

Result<MifFile> DecodeMif(std::span<const std::uint8_t> entry) {
    if (entry.size() < kMifChunkHeaderSize || TagAt(entry, 0) != kHeaderTag) {
        return Problem{"it does not begin with an MHDR chunk"};
    }
    if (ReadU16(entry.data() + 4) != kMifHeaderSize) {
        return Problem{"its MHDR chunk is " + std::to_string(ReadU16(entry.data() + 4)) + " bytes, not 61"};
    }
    if (entry.size() < kMifChunkHeaderSize + kMifHeaderSize) return Problem{"its MHDR chunk runs past its end"};
    MifFile file;
    file.header = ReadHeader(entry.data() + kMifChunkHeaderSize);

    std::size_t at = kMifChunkHeaderSize + kMifHeaderSize;
    std::size_t levelStart = at;  // where the chunks of the last level begin
    while (at < entry.size()) {
        // The subtraction cannot wrap: the loop runs only while at is below the size, and each
        // chunk's length is checked against what is left before at moves past it.
        if (entry.size() - at < kMifChunkHeaderSize) {
            return Problem{"it ends inside a chunk's tag and length, at offset " + std::to_string(at)};
        }
        const std::string tag = TagAt(entry, at);
        if (!IsMifTag(tag)) {
            return Problem{"the chunk at offset " + std::to_string(at) + " has no tag of letters"};
        }
        const std::size_t length = ReadU16(entry.data() + at + 4);
        at += kMifChunkHeaderSize;
        if (tag == kLevelTag) {
            if (file.levels.size() == kMifMostLevels) return Problem{"it has more than 255 levels"};
            // The level before ends where this LEVL tag begins, but at has already moved past the
            // tag and length, hence the 6 bytes taken off.
            if (!file.levels.empty()) NoteStatedSize(file.levels.back(), at - kMifChunkHeaderSize - levelStart);
            file.levels.emplace_back().statedSize = length;
            levelStart = at;
            // Only the LEVL header is stepped over, so the next turn reads the level's first
            // chunk; the stated length is not used to find anything.
            continue;
        }
        if (file.levels.empty()) return Problem{"its " + tag + " chunk comes before the first level"};
        const std::string what = "the " + tag + " chunk of " + LevelText(file.levels.size() - 1);
        if (length > entry.size() - at) return Problem{what + " runs past the end"};
        if (auto problem = ReadChunk(tag, entry.subspan(at, length), file.header, file.levels.back())) {
            return Problem{what + " " + *problem};
        }
        at += length;
    }
    if (file.levels.empty()) return Problem{"it has no level"};
    // No LEVL follows the last level to close it, so its size is measured to the end of the entry.
    NoteStatedSize(file.levels.back(), entry.size() - levelStart);
    return file;
}

Result<Bytes> EncodeMif(const MifFile& file, const MifKnownStreams& known, const MifLayerKeys& keys) {
    // Comes before the header is built, as the level count is written there as a single byte.
    if (file.levels.size() > kMifMostLevels) {
        return Problem{"it has " + std::to_string(file.levels.size()) + " levels, more than 255"};
    }
    const MifHeader& header = file.header;
    Bytes out;
    Bytes data = {header.unknown0, header.entryCount};
    for (std::uint16_t x : header.startX) AppendU16(data, x);
    for (std::uint16_t y : header.startY) AppendU16(data, y);
    data.insert(data.end(), {header.startingLevel, static_cast<std::uint8_t>(file.levels.size()), header.unknown20});
    AppendU16(data, header.width);
    AppendU16(data, header.depth);
    data.insert(data.end(), header.unknown25.begin(), header.unknown25.end());
    AppendChunk(out, kHeaderTag, data);

    for (std::size_t index = 0; index < file.levels.size(); ++index) {
        const MifLevel& level = file.levels[index];
        Bytes chunks;
        // The next unused entry of level.kept. It moves on only when a kept chunk is written, so
        // kept must list its chunks in the same sequence as their tags appear in order.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < level.order.size(); ++k) {
            const std::string& tag = level.order[k];
            const std::string what = "the " + tag + " chunk of " + LevelText(index);
            // LEVL is refused inside a level because DecodeMif would take it for the start of a
            // new one.
            if (!IsMifTag(tag) || tag == kLevelTag || tag == kHeaderTag) {
                return Problem{"\"" + tag + "\" in the chunk order of " + LevelText(index) + " is not a chunk tag"};
            }
            Result<Bytes> chunk = Bytes{};
            if (MifChunkIsRead(level.order, k)) {
                chunk = ChunkData(tag, level, index, header, known, keys, what);
                // Passed on unchanged, as LayerData already begins its messages with the chunk and
                // level.
                if (!chunk) return Problem{chunk.problem};
            } else {
                if (kept == level.kept.size() || level.kept[kept].tag != tag) {
                    return Problem{what + " has no bytes to keep"};
                }
                chunk = level.kept[kept++].data;
            }
            // Tested before AppendChunk, which would cut the length. For LOCK, 21,845 records make
            // exactly 65,535 bytes and fit; one more makes 65,538 and is refused.
            if (chunk.value->size() > kMifMostChunkData) {
                return Problem{what + " is " + std::to_string(chunk.value->size()) + " bytes, more than 65,535"};
            }
            AppendChunk(chunks, tag, *chunk.value);
        }
        // The level's sum has a limit of its own and includes 6 bytes of header per chunk: two
        // chunks of 40,000 bytes each pass the test above, but together make 80,012 and are
        // refused here.
        if (chunks.size() > kMifMostChunkData) {
            return Problem{LevelText(index) + " is " + std::to_string(chunks.size()) + " bytes, more than 65,535"};
        }
        AppendChunk(out, kLevelTag, chunks);
    }
    return out;
}
