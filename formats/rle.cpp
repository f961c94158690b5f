// The run-length coding the game's animations share.
#include "rle.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kLongestPacket = 128;
constexpr std::uint8_t kRepeatBit = 0x80;

// Copy packets of up to 128 bytes for the whole of bytes.
void AppendCopies(const std::uint8_t* bytes, std::size_t count, Bytes& out) {
    while (count > 0) {
        std::size_t length = std::min(count, kLongestPacket);
        out.push_back(static_cast<std::uint8_t>(length - 1));
        out.insert(out.end(), bytes, bytes + length);
        bytes += length;
        count -= length;
    }
}

}  // namespace

Result<std::size_t> DecodeRle(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
    std::size_t in = 0;
    std::size_t done = 0;
    while (done < out.size()) {
        if (in == stream.size()) return Problem{"ends early"};
        std::uint8_t control = stream[in++];
        bool repeat = control & kRepeatBit;
        std::size_t length = repeat ? control - 0x7Fu : control + 1u;
        if (length > out.size() - done) return Problem{"has a run past its end"};
        std::size_t dataBytes = repeat ? 1 : length;
        if (stream.size() - in < dataBytes) return Problem{"ends early"};
        if (repeat) {
            std::memset(&out[done], stream[in], length);
        } else {
            std::memcpy(&out[done], &stream[in], length);
        }
        in += dataBytes;
        done += length;
    }
    return in;
}

void AppendRle(std::span<const std::uint8_t> data, Bytes& out) {
    const std::size_t size = data.size();
    std::size_t copiesFrom = 0;  // the first byte not yet in a packet
    std::size_t at = 0;
    while (at < size) {
        std::uint8_t byte = data[at];
        std::size_t runEnd = at + 1;
        std::size_t longest = std::min(size, at + kLongestPacket);
        while (runEnd < longest && data[runEnd] == byte) ++runEnd;
        std::size_t run = runEnd - at;
        // A run of 2 costs 2 bytes either way inside copied bytes, and splitting them would
        // cost another control byte; elsewhere a repeat packet is no longer than a copy.
        if (run >= 3 || (run == 2 && copiesFrom == at)) {
            AppendCopies(data.data() + copiesFrom, at - copiesFrom, out);
            out.push_back(static_cast<std::uint8_t>(run + 0x7F));
            out.push_back(byte);
            copiesFrom = runEnd;
        }
        at = runEnd;
    }
    AppendCopies(data.data() + copiesFrom, size - copiesFrom, out);
}
