// The three animation decoders, on any entry; what one decodes must come back the same
// through its encoder. An encoder may refuse a model (a frame too long for its 16-bit length,
// say) but must then say why.
#include <string_view>

#include "cfa.h"
#include "cif.h"
#include "dfa.h"
#include "fuzz_entries.h"

namespace {

// The names a CIF entry is tried under: a headed one's, and the headerless six in mixed case.
constexpr std::string_view kCifNames[] = {"ANIM.CIF",    "BRASS.CIF", "brass2.cif", "Marble.CIF",
                                          "MARBLE2.CIF", "parch.cif", "SCROLL.CIF"};

}  // namespace

void FuzzCif(FuzzInput input) {
    if (input.empty()) return;
    std::string_view name = kCifNames[input[0] % std::size(kCifNames)];
    FuzzDecodeAndRoundTrip(
        input.subspan(1), [&](std::span<const std::uint8_t> entry) { return DecodeCif(name, entry); },
        [&](const CifFile& file) { return EncodeCif(name, file); },
        [](const CifFile& a, const CifFile& b) { return a == b; });
}

void FuzzCfa(FuzzInput input) {
    // The colour table may gain or lose codes and B may change: frames and kept words count.
    FuzzDecodeAndRoundTrip(input, DecodeCfa, EncodeCfa, [](const CfaFile& a, const CfaFile& b) {
        return a.frames == b.frames && a.width == b.width && a.height == b.height && a.xOffset == b.xOffset &&
               a.yOffset == b.yOffset && a.unknown == b.unknown && a.trailing == b.trailing;
    });
}

void FuzzDfa(FuzzInput input) {
    FuzzDecodeAndRoundTrip(input, DecodeDfa, EncodeDfa, [](const DfaFile& a, const DfaFile& b) { return a == b; });
}
