// The TMX reader on any bytes, and the writer on every map it reads.
#include "failure.h"
#include "fuzz_entries.h"
#include "tmx.h"

namespace {

// Object ids as the writer numbers them: in document order from 1.
void NumberObjects(std::vector<TmxLayer>& layers, std::uint32_t& next) {
    for (TmxLayer& layer : layers) {
        for (TmxObject& object : layer.objects) object.id = next++;
        NumberObjects(layer.layers, next);
    }
}

// Maps larger than this are read, but not written again: their CSV alone would take most of
// a fuzz run's time.
constexpr std::uint64_t kLargestRewritten = 1 << 16;

}  // namespace

void FuzzTmxRead(FuzzInput input) {
    TmxMap map;
    try {
        map = ReadTmx(input, "fuzz.tmx");
    } catch (const Failure&) {
        return;  // a damaged map is refused with a message: an expected outcome
    }
    FuzzCheck(map.width > 0 && map.height > 0, "a map has cells");
    if (std::uint64_t{map.width} * map.height > kLargestRewritten) return;
    // A map that was read can be written, and reads back as itself; a Failure from here on is
    // a bug and ends the run.
    std::uint32_t next = 1;
    NumberObjects(map.layers, next);
    for (TmxLayerFormat format : {TmxLayerFormat::kZlib, TmxLayerFormat::kCsv}) {
        FuzzCheck(ReadTmx(WriteTmx(map, format), "again.tmx") == map, "a written map reads back the same");
    }
}
