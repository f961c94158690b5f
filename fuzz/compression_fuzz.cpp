// The two picture decoders, on any stream and wanted size; what one decodes must come back
// the same through its encoder.
#include "compression04.h"
#include "compression08.h"
#include "fuzz_entries.h"

namespace {

// The first two bytes are the wanted size (little-endian, as the sizes in a picture header);
// the rest is the stream.
template <class Decode, class Encode>
void FuzzDecodeAndRoundTrip(FuzzInput input, Decode decode, Encode encode) {
    if (input.size() < 2) return;
    std::size_t size = input[0] | (input[1] << 8);
    std::optional<Bytes> decoded = decode(input.subspan(2), size);
    if (!decoded) return;
    FuzzCheck(decoded->size() == size, "a decoded stream has the wanted size");
    std::optional<Bytes> stream = encode(*decoded);
    if (!stream) {
        FuzzCheck(decoded->size() > kType08MaxSymbols, "only data longer than the symbol limit can fail to encode");
        return;
    }
    FuzzCheck(decode(*stream, size) == decoded, "what was decoded comes back the same through the encoder");
}

}  // namespace

void FuzzDecode04(FuzzInput input) {
    FuzzDecodeAndRoundTrip(input, DecodeType04, [](std::span<const std::uint8_t> data) {
        return std::optional<Bytes>(EncodeType04(data));
    });
}

void FuzzDecode08(FuzzInput input) { FuzzDecodeAndRoundTrip(input, DecodeType08, EncodeType08); }
