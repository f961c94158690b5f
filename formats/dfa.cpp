// DFA entries: a run-length coded first frame, and patches of it for every other frame.
#include "dfa.h"

#include <cstring>
#include <string>

#include "rle.h"

namespace {

constexpr std::size_t kPatchHeaderSize = 4;  // pos and n
constexpr std::size_t kFrameWordsSize = 4;   // size and count
// Largest value a 16-bit word holds; the encoder tests lengths against it before the narrowing
// casts, which would otherwise drop the high bits silently.
constexpr std::size_t kMostWord = 0xFFFF;

// Appends the patches that turn base into frame: the runs of pixels that differ, a run and
// the next merged when the gap between them is shorter than a patch header. Gives the count.
std::size_t AppendPatches(const Bytes& base, const Bytes& frame, Bytes& out) {
    // Both pictures must have this many pixels, since frame is indexed up to base's size.
    // EncodeDfa checks that, and its limit of 65536 pixels keeps each start within 16 bits.
    const std::size_t pixels = base.size();
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        while (at < pixels && frame[at] == base[at]) ++at;
        // Only equal pixels were left, so a frame identical to base gets no patches and a count of
        // 0.
        if (at == pixels) break;
        const std::size_t start = at;
        std::size_t end = at;
        // Grows one patch over short gaps. With pixels 10 and 13 differing and 11 and 12 equal,
        // end goes to 11, next stops at 13, and the gap of 2 is taken in: one patch of 4 pixels (8
        // bytes) instead of two of 1 pixel (10 bytes).
        while (true) {
            while (end < pixels && frame[end] != base[end]) ++end;
            std::size_t next = end;
            while (next < pixels && next - end < kPatchHeaderSize && frame[next] == base[next]) ++next;
            // The patch ends where only equal pixels remain, which are then left out, or where 4
            // equal ones follow, as a new header costs no more than copying them.
            if (next == pixels || next - end == kPatchHeaderSize) break;
            end = next;
        }
        // A run longer than n can count (65535) would make the frame's size word overflow
        // too: the caller refuses that frame before its words are read back.
        AppendU16(out, static_cast<std::uint16_t>(start));
        AppendU16(out, static_cast<std::uint16_t>(end - start));
        out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(start),
                   frame.begin() + static_cast<std::ptrdiff_t>(end));
        ++count;
        at = end;
    }
    return count;
}

}  // namespace

// Every check that can refuse the entry by its header alone comes before the pixels are allocated.
// A problem in a later frame discards the frames already read.
Result<DfaFile> DecodeDfa(std::span<const std::uint8_t> entry) {
    if (entry.size() < kDfaHeaderSize) {
        return Problem{"is " + std::to_string(entry.size()) + " bytes long, shorter than its 12-byte header"};
    }
    DfaFile file;
    const std::size_t frameCount = ReadU16(&entry[0]);
    file.unknown1 = ReadU16(&entry[2]);
    file.unknown2 = ReadU16(&entry[4]);
    file.width = ReadU16(&entry[6]);
    file.height = ReadU16(&entry[8]);
    const std::size_t firstLength = ReadU16(&entry[10]);
    // Widened first: two 16-bit operands would multiply as int, which 65535 x 65535 overflows.
    const std::size_t pixels = std::size_t{file.width} * file.height;
    const std::string size = SizeText(file.width, file.height);

    if (frameCount == 0) return Problem{"counts no frames"};
    // The subtraction cannot wrap, because the entry is known to hold its 12 header bytes.
    if (entry.size() - kDfaHeaderSize < firstLength) {
        return Problem{"frame 0 ends early: " + std::to_string(entry.size() - kDfaHeaderSize) + " of its " +
                       std::to_string(firstLength) + " bytes are there"};
    }
    // Bounds the allocation below by what the coded bytes could produce at most.
    if (pixels > RleMostDecoded(firstLength)) {
        return Problem{"frame 0 cannot make " + size + " pixels from " + std::to_string(firstLength) + " bytes"};
    }
    // Every later frame takes at least its size and count words.
    const std::size_t afterFirst = entry.size() - kDfaHeaderSize - firstLength;
    // With 9 bytes after frame 0, 9 / 4 = 2 later frames are possible, so a count of 4 is refused.
    // The count is not 0 here, so subtracting 1 cannot wrap.
    if (frameCount - 1 > afterFirst / kFrameWordsSize) {
        return Problem{"counts " + std::to_string(frameCount) + " frames, more than its " + std::to_string(afterFirst) +
                       " bytes after frame 0 can hold"};
    }
    // For 320 x 200 frames (64000 pixels) this lets 1048 through and refuses 1049.
    if (std::uint64_t{pixels} * frameCount > kMaxAnimationPixels) {
        return Problem{"has more pixels than an animation may have"};
    }

    Frame first{file.width, file.height, Bytes(pixels)};
    Result<std::size_t> used = DecodeRle(entry.subspan(kDfaHeaderSize, firstLength), first.pixels);
    if (!used) return Problem{"frame 0 " + used.problem};
    // Frame 1 is looked for right after clen bytes, so a picture that is complete sooner means the
    // two disagree.
    if (*used.value != firstLength) {
        return Problem{"frame 0 is complete after " + std::to_string(*used.value) + " of its " +
                       std::to_string(firstLength) + " bytes"};
    }
    file.frames.push_back(std::move(first));

    // Stays at or below entry.size(): each advance follows a check that enough bytes remain, so
    // the subtractions below cannot wrap.
    std::size_t at = kDfaHeaderSize + firstLength;
    for (std::size_t index = 1; index < frameCount; ++index) {
        const std::string name = FrameName(index);
        if (entry.size() - at < kFrameWordsSize) return Problem{name + " ends early"};
        const std::size_t sizeWord = ReadU16(&entry[at]);
        const std::size_t patchCount = ReadU16(&entry[at + 2]);
        at += kFrameWordsSize;
        // Starts from frame 0, not from the frame before, so patches do not add up from frame to
        // frame.
        Frame frame = file.frames[0];
        // Counts what the size word should say: patches of 3 and 5 pixels give 2 + 7 + 9 = 18.
        std::size_t taken = 2;  // the count word
        for (std::size_t patch = 0; patch < patchCount; ++patch) {
            if (entry.size() - at < kPatchHeaderSize) return Problem{name + " ends early"};
            const std::size_t position = ReadU16(&entry[at]);
            const std::size_t length = ReadU16(&entry[at + 2]);
            at += kPatchHeaderSize;
            if (entry.size() - at < length) return Problem{name + " ends early"};
            // The sum is made in size_t, so two large 16-bit words cannot wrap past the test. A
            // patch may end exactly at the last pixel.
            if (position + length > pixels) {
                return Problem{name + " has a patch of " + std::to_string(length) + " pixels at " +
                               std::to_string(position) + ", outside its " + size + " pixels"};
            }
            // An empty patch may stand at position == pixels or at the very end of the entry,
            // where taking either element's address would index out of range.
            if (length > 0) std::memcpy(&frame.pixels[position], &entry[at], length);
            at += length;
            taken += kPatchHeaderSize + length;
        }
        // The size word is only compared, never used to find the next frame; the patches
        // themselves move the read position.
        if (taken != sizeWord) {
            return Problem{name + "'s size word says " + std::to_string(sizeWord) + " bytes, its patches take " +
                           std::to_string(taken)};
        }
        file.frames.push_back(std::move(frame));
    }
    file.trailing.assign(entry.begin() + static_cast<std::ptrdiff_t>(at), entry.end());
    return file;
}

// Looks at the frame count and dimensions only, and reports the first problem it meets. Whether
// each frame matches those dimensions is tested in EncodeDfa.
std::optional<std::string> DfaLayoutProblem(const DfaFile& file) {
    const std::size_t pixels = std::size_t{file.width} * file.height;
    if (file.frames.empty()) return "has no frames";
    if (file.frames.size() > kMostWord) {
        return "has " + std::to_string(file.frames.size()) + " frames; a DFA holds at most 65535";
    }
    // Exactly 65536 pixels pass, as in 256 x 256: the last index is then 65535.
    if (pixels > kDfaMostPixels) {
        return "has frames of " + SizeText(file.width, file.height) + " = " + std::to_string(pixels) +
               " pixels, more than 16-bit positions reach (65536)";
    }
    return std::nullopt;
}

Result<Bytes> EncodeDfa(const DfaFile& file) {
    const std::size_t pixels = std::size_t{file.width} * file.height;
    const std::string size = SizeText(file.width, file.height);
    // Must come first: frames[0] is used below, and the casts of the frame count and patch
    // positions rely on these limits.
    if (std::optional<std::string> problem = DfaLayoutProblem(file)) return Problem{*problem};
    for (std::size_t index = 0; index < file.frames.size(); ++index) {
        const Frame& frame = file.frames[index];
        if (frame.width != file.width || frame.height != file.height || frame.pixels.size() != pixels) {
            return Problem{FrameName(index) + " is " + SizeText(frame.width, frame.height) + " with " +
                           std::to_string(frame.pixels.size()) + " pixels, not " + size};
        }
    }

    Bytes first;
    const Bytes& base = file.frames[0].pixels;
    AppendRle(base, first);
    if (first.size() > kMostWord) {
        return Problem{"frame 0 would take " + std::to_string(first.size()) + " bytes, more than clen holds (65535)"};
    }
    Bytes entry;
    // The order is the header's own. By now the frame count and the coded length are both known to
    // fit their words.
    for (std::size_t word : {file.frames.size(), std::size_t{file.unknown1}, std::size_t{file.unknown2},
                             std::size_t{file.width}, std::size_t{file.height}, first.size()}) {
        AppendU16(entry, static_cast<std::uint16_t>(word));
    }
    entry.insert(entry.end(), first.begin(), first.end());
    Bytes patches;
    for (std::size_t index = 1; index < file.frames.size(); ++index) {
        patches.clear();
        std::size_t count = AppendPatches(base, file.frames[index].pixels, patches);
        // The 2 is the count word; the size word does not count itself.
        std::size_t sizeWord = 2 + patches.size();
        if (sizeWord > kMostWord) {
            return Problem{FrameName(index) + "'s patches would take " + std::to_string(sizeWord) +
                           " bytes, more than its size word holds (65535)"};
        }
        AppendU16(entry, static_cast<std::uint16_t>(sizeWord));
        // The count fits because the size does: a patch takes at least 5 bytes, so 65533 bytes of
        // patches hold at most 13106.
        AppendU16(entry, static_cast<std::uint16_t>(count));
        entry.insert(entry.end(), patches.begin(), patches.end());
    }
    entry.insert(entry.end(), file.trailing.begin(), file.trailing.end());
    return entry;
}
