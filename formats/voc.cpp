/*
 * Turns a stored sound entry into a flat run of samples with one rate and at most one repeat, and
 * back into blocks. Parsing checks the header, then walks the blocks in one pass, gathering
 * samples and turning the repeat blocks into positions within them; the first thing it can't
 * represent ends the walk with a reason. Encoding writes sound blocks only, so samples that came
 * from continuation blocks return inside sound blocks. The remaining functions convert between
 * rates and time constants.
 */
#include "voc.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::string_view kSignature = "Creative Voice File\x1A";
constexpr std::uint16_t kCheckBase = 0x1234;

constexpr std::uint8_t kEndBlock = 0;
constexpr std::uint8_t kSoundBlock = 1;
constexpr std::uint8_t kContinuationBlock = 2;
constexpr std::uint8_t kRepeatStartBlock = 6;
constexpr std::uint8_t kRepeatEndBlock = 7;
constexpr std::size_t kBlockHeaderSize = 4;
constexpr std::uint32_t kMaxBlockLength = 0xFFFFFF;
constexpr std::uint8_t kEightBitPacking = 0;
// A sound block's TC and packing byte come before its samples.
constexpr std::size_t kSoundPrefix = 2;

// The sum is worked out as an int and the cast keeps its low 16 bits: version 0x010A gives 0xFEF5
// + 0x1234 = 0x11129, stored as 0x1129.
std::uint16_t CheckOf(std::uint16_t version) { return static_cast<std::uint16_t>(~version + kCheckBase); }

// Why a block of a type this model does not read keeps the entry as stored.
std::string UnreadBlock(std::uint8_t type) {
    switch (type) {
        case 3: return "it holds silence (block type 3), not only samples";
        case 5: return "it holds text (block type 5)";
        case 8:
        case 9: return "it holds an extended sound block (type " + std::to_string(type) + ")";
        default: return "it holds a block of unknown type " + std::to_string(type);
    }
}

void AppendBlockHeader(Bytes& out, std::uint8_t type, std::uint32_t length) {
    out.push_back(type);
    for (int shift = 0; shift < 24; shift += 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
}

// Sound blocks holding samples, as many as they need; none for no samples unless always.
void AppendSound(Bytes& out, std::uint8_t timeConstant, std::span<const std::uint8_t> samples, bool always) {
    // The 24-bit length also counts the TC and packing byte, so a full block holds 16,777,213
    // samples.
    constexpr std::size_t kMaxSamples = kMaxBlockLength - kSoundPrefix;
    if (samples.empty() && !always) return;
    // The test comes after the body so that an empty sound with always set still gets one block,
    // of length 2, which carries the rate.
    do {
        std::size_t count = std::min(samples.size(), kMaxSamples);
        AppendBlockHeader(out, kSoundBlock, static_cast<std::uint32_t>(count + kSoundPrefix));
        out.push_back(timeConstant);
        out.push_back(kEightBitPacking);
        out.insert(out.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
        samples = samples.subspan(count);
    } while (!samples.empty());
}

}  // namespace

Result<VocSound> ParseVoc(std::span<const std::uint8_t> entry) {
    auto refuse = [](std::string problem) { return Problem{std::move(problem)}; };
    // The size test must come first: it keeps the signature comparison and the header reads at
    // offsets 20 to 25 within the entry.
    if (entry.size() < kVocHeaderSize || !std::equal(kSignature.begin(), kSignature.end(), entry.begin())) {
        return refuse("it does not start with the header of a VOC sound");
    }
    std::uint16_t firstBlock = ReadU16(&entry[20]);
    if (firstBlock != kVocHeaderSize) {
        return refuse("its first block is at offset " + std::to_string(firstBlock) + ", not 26");
    }
    VocSound sound;
    sound.version = ReadU16(&entry[22]);
    if (ReadU16(&entry[24]) != CheckOf(sound.version)) return refuse("its header's check does not match its version");

    bool haveRate = false;
    bool repeatOpen = false;
    std::size_t position = kVocHeaderSize;
    while (true) {
        if (position == entry.size()) return refuse("its blocks end without an end block");
        std::uint8_t type = entry[position];
        // Tested before the 4-byte block header is asked for, because the end block is a single
        // byte and may be the last one of the entry.
        if (type == kEndBlock) {
            sound.afterEnd.assign(entry.begin() + static_cast<std::ptrdiff_t>(position + 1), entry.end());
            break;
        }
        std::size_t blockStart = position;
        auto where = [blockStart] { return " at offset " + std::to_string(blockStart); };
        if (entry.size() - position < kBlockHeaderSize) return refuse("the block" + where() + " is cut off");
        std::size_t length = entry[position + 1] | entry[position + 2] << 8 | entry[position + 3] << 16;
        position += kBlockHeaderSize;
        // Compared with what is left rather than by adding to position, so the subspan below stays
        // within the entry.
        if (length > entry.size() - position) {
            return refuse("the block" + where() + " declares " + std::to_string(length) + " bytes, but " +
                          std::to_string(entry.size() - position) + " follow");
        }
        std::span<const std::uint8_t> payload = entry.subspan(position, length);
        position += length;
        switch (type) {
            case kSoundBlock: {
                if (length < kSoundPrefix) return refuse("the sound block" + where() + " is too short for its rate");
                if (payload[1] != kEightBitPacking) {
                    return refuse("packing " + std::to_string(payload[1]) + " is not 8-bit samples");
                }
                // haveRate is needed beside the time constant because 0 is a valid TC and can't
                // stand for "none yet".
                if (haveRate && payload[0] != sound.timeConstant) {
                    return refuse("its sound blocks have different rates (time constants " +
                                  std::to_string(sound.timeConstant) + " and " + std::to_string(payload[0]) + ")");
                }
                haveRate = true;
                sound.timeConstant = payload[0];
                sound.samples.insert(sound.samples.end(), payload.begin() + kSoundPrefix, payload.end());
                break;
            }
            case kContinuationBlock:
                // A continuation block has no TC of its own, so without an earlier sound block its
                // samples would have no rate.
                if (!haveRate) return refuse("the continuation block" + where() + " comes before any sound block");
                sound.samples.insert(sound.samples.end(), payload.begin(), payload.end());
                break;
            case kRepeatStartBlock:
                if (length != 2) return refuse("the repeat start" + where() + " is not 2 bytes long");
                if (repeatOpen) return refuse("it holds a repeat inside a repeat");
                if (sound.repeat) return refuse("it holds more than one repeat");
                // The start is the number of samples gathered so far; end stays 0 until the repeat
                // end block fills it in. The length check above makes the two-byte read valid.
                sound.repeat = VocRepeat{sound.samples.size(), 0, ReadU16(payload.data())};
                repeatOpen = true;
                break;
            case kRepeatEndBlock:
                if (length != 0) return refuse("the repeat end" + where() + " is not empty");
                if (!repeatOpen) return refuse("it holds a repeat end without a repeat start");
                // repeat is set here, since repeatOpen becomes true only right after it is
                // assigned.
                sound.repeat->end = sound.samples.size();
                repeatOpen = false;
                break;
            default:
                return refuse(UnreadBlock(type));
        }
    }
    // Without this check a repeat could leave the parser with its end still 0, possibly before its
    // start, which EncodeVoc rejects.
    if (repeatOpen) return refuse("it holds a repeat start without a repeat end");
    if (!haveRate) return refuse("it holds no sound block");
    return sound;
}

Bytes EncodeVoc(const VocSound& sound) {
    const VocRepeat* repeat = sound.repeat ? &*sound.repeat : nullptr;
    // Checked before anything is written, because the first and subspan calls below have undefined
    // behaviour outside the samples.
    if (repeat && (repeat->start > repeat->end || repeat->end > sound.samples.size())) {
        throw std::invalid_argument("a VOC repeat must lie within the samples");
    }
    Bytes out(kSignature.begin(), kSignature.end());
    AppendU16(out, kVocHeaderSize);
    AppendU16(out, sound.version);
    AppendU16(out, CheckOf(sound.version));
    std::span<const std::uint8_t> samples = sound.samples;
    if (!repeat) {
        AppendSound(out, sound.timeConstant, samples, true);
    } else {
        // The repeated sound is written even when empty: it carries the rate and the repeat.
        AppendSound(out, sound.timeConstant, samples.first(repeat->start), false);
        AppendBlockHeader(out, kRepeatStartBlock, 2);
        AppendU16(out, repeat->count);
        AppendSound(out, sound.timeConstant, samples.subspan(repeat->start, repeat->end - repeat->start), true);
        AppendBlockHeader(out, kRepeatEndBlock, 0);
        AppendSound(out, sound.timeConstant, samples.subspan(repeat->end), false);
    }
    out.push_back(kEndBlock);
    out.insert(out.end(), sound.afterEnd.begin(), sound.afterEnd.end());
    return out;
}

// A TC is at most 255, so the divisor runs from 1 to 256 and is never zero. TC 211 gives 1,000,000
// / 45 = 22,222.
std::uint32_t VocRate(std::uint8_t timeConstant) { return 1000000 / (256 - timeConstant); }

std::optional<std::uint8_t> VocTimeConstant(std::uint32_t rate) {
    if (rate == 0) return std::nullopt;
    // Rounding down undoes the rounding in VocRate: 22,222 gives 45 and so TC 211. A rate of 3,892
    // gives 256 and TC 0, while 3,891 gives 257 and is refused.
    std::uint32_t divisor = 1000000 / rate;
    if (divisor < 1 || divisor > 256) return std::nullopt;
    return static_cast<std::uint8_t>(256 - divisor);
}

std::uint8_t NearestVocTimeConstant(std::uint32_t wantedRate) {
    auto distance = [wantedRate](std::uint8_t timeConstant) {
        std::uint32_t rate = VocRate(timeConstant);
        return rate > wantedRate ? rate - wantedRate : wantedRate - rate;
    };
    std::uint8_t best = 0;
    for (int timeConstant = 1; timeConstant <= kMaxNewTimeConstant; ++timeConstant) {
        // The strict comparison keeps the earlier TC, and so the lower rate, when two are equally
        // near. For 11,025 Hz, TC 165 (10,989 Hz, 36 away) beats TC 166 (11,111 Hz, 86 away).
        if (distance(static_cast<std::uint8_t>(timeConstant)) < distance(best)) best = static_cast<std::uint8_t>(timeConstant);
    }
    return best;
}
