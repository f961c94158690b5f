// The two map decoders, on any entry; what one decodes must come back the same through its
// encoder. The MIF encoder may refuse a model (a layer that compresses past a chunk's 16-bit
// length) but must then say why; the RMD encoder takes every block the decoder gives.
#include <algorithm>

#include "fuzz_entries.h"
#include "mif.h"
#include "rmd.h"

namespace {

// A level as the encoder writes it: without a stated size (it writes the chunks' own), a name
// and an INF name each with at least its zero, layers compressed by our encoder.
MifLevel AsWritten(MifLevel level) {
    level.statedSize.reset();
    for (MifLayer& layer : level.layers) layer.stream.clear();
    level.name.size = std::max(level.name.size, level.name.text.size() + 1);
    level.info.size = std::max(level.info.size, level.info.text.size() + 1);
    return level;
}

bool SameLevels(const MifFile& a, const MifFile& b) {
    if (a.header != b.header || a.levels.size() != b.levels.size()) return false;
    for (std::size_t k = 0; k < a.levels.size(); ++k) {
        if (!(AsWritten(a.levels[k]) == AsWritten(b.levels[k]))) return false;
    }
    return true;
}

}  // namespace

void FuzzMif(FuzzInput input) {
    FuzzDecodeAndRoundTrip(input, DecodeMif, [](const MifFile& file) { return EncodeMif(file); }, SameLevels);
}

void FuzzRmd(FuzzInput input) {
    FuzzDecodeAndRoundTrip(input, DecodeRmd, EncodeRmd, [](const RmdFile& a, const RmdFile& b) {
        return a.layers == b.layers && (a.plain == b.plain || a.layers[0][0] != 0);
    });
}
