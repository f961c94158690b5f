// Damaged CIF, CFA and DFA entries: each gives a failure with its reason, never a crash, and
// none allocates more than a little, whatever sizes and counts it claims.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "cfa.h"
#include "cif.h"
#include "dfa.h"
#include "test_bytes.h"

// The largest allocation since it was last set to 0: this test program's every allocation
// passes here. The replacement pairs malloc with free itself; the compiler, seeing new and
// free meet where it inlines them, would warn.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::size_t largestAllocation = 0;

// Replaces the global operator new for the whole program, so the vectors and strings inside the
// decoders are measured too. The size is recorded before malloc is tried, so a huge request counts
// even when it then fails and throws.
void* operator new(std::size_t size) {
    largestAllocation = std::max(largestAllocation, size);
    // malloc may answer a request for 0 bytes with null, which here would be taken for a failure,
    // yet operator new must return a usable pointer for it; hence 1 byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
// The compiler may call the form with a size when it knows the type. Both forms must end in free,
// as the block came from malloc.
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// Used only while the table below is filled, before a test sets largestAllocation back to 0, so
// the growth of this vector isn't held against a decoder. With times 0 the result is empty.
Bytes Repeated(const Bytes& part, std::size_t times) {
    Bytes bytes;
    for (std::size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A CIF record header.
Bytes Record(std::uint16_t width, std::uint16_t height, std::uint16_t flags, std::uint16_t length) {
    // Six words, 12 bytes, with x and y at 0. The length is whatever the caller claims and is not
    // tied to the bytes joined after it: Record(2, 5, 0, 10) followed by 4 bytes is the record cut
    // short.
    return Words({0, 0, width, height, flags, length});
}

// A CFA header with only the first start given.
Bytes CfaHeader(std::uint16_t width, std::uint16_t height, std::uint16_t rowBytes, std::uint8_t bits,
                std::uint8_t frames, std::uint16_t start) {
    // The sizes add up to 76: five words (10), two single bytes (2), the first start (2), the
    // other 29 starts (58), then the total length and two unknown bytes (4), which stay 0. A start
    // above 76 leaves room for a colour table, so 78 means a table of 2 codes.
    Bytes header = Join({Words({width, height, rowBytes, 0, 0}), {bits, frames}, Words({start}), Bytes(58 + 4, 0)});
    return header;
}

enum class Format { kCif, kCfa, kDfa };

// One damaged entry and the exact text its decoder must give. The text is compared whole, so a
// message reworded in a decoder must be changed here too.
struct DamageCase {
    const char* what;
    Format format;
    Bytes entry;
    std::string problem;
};

// GoogleTest finds this through the argument's namespace and prints the case by its description;
// otherwise a failure would show the struct's raw bytes.
void PrintTo(const DamageCase& item, std::ostream* out) { *out << item.what; }

std::string ProblemOf(Format format, const Bytes& entry) {
    switch (format) {
    case Format::kCif:
        // Only the CIF decoder takes a name, because some names mark a headerless file at the
        // right size. ANIM.CIF is not one of them, so these entries are read as headed records.
        return DecodeCif("ANIM.CIF", entry).problem;
    case Format::kCfa:
        return DecodeCfa(entry).problem;
    case Format::kDfa:
        return DecodeDfa(entry).problem;
    }
    return {};
}

// In the run-length coding a byte of 0x80 or more repeats the next byte, its low seven bits plus 1
// times, so 0x82 5 makes three pixels and overruns a frame of two. The two rows on too many pixels
// carry enough data to get past the cannot-make check: 66048 runs of 128 give 8454144 bytes, just
// what 129 frames of 128 rows of 512 bytes take. A DFA frame's size word counts the bytes after
// itself: the count, offset and length words and 2 pixels make 8.
const DamageCase kDamage[] = {
    // CIF
    {"CIF: a header cut short", Format::kCif, {1, 2, 3, 4, 5}, "frame 0's header is cut short"},
    {"CIF: a record cut short", Format::kCif, Join({Record(2, 5, 0, 10), {1, 2, 3, 4}}),
     "frame 0 ends early: 4 of its 10 bytes are there"},
    {"CIF: raw data not the frame's size", Format::kCif, Join({Record(2, 2, 0, 3), {1, 2, 3}}),
     "frame 0 holds 3 bytes, not 2 x 2 raw pixels"},
    {"CIF: a run past its frame", Format::kCif, Join({Record(2, 1, 2, 2), {0x82, 5}}),
     "frame 0 has a run past its end"},
    {"CIF: a run-length frame that ends early", Format::kCif, Join({Record(4, 1, 2, 2), {0x81, 5}}),
     "frame 0 ends early"},
    {"CIF: run-length bytes left over", Format::kCif, Join({Record(2, 1, 2, 3), {0x81, 5, 0}}),
     "frame 0 is complete after 2 of its 3 bytes"},
    {"CIF: a run-length frame far larger than its record", Format::kCif, Join({Record(65535, 65535, 2, 2), {0xFF, 1}}),
     "frame 0 cannot make 65535 x 65535 pixels from 2 bytes"},
    {"CIF: a type-04 frame far larger than its record", Format::kCif, Join({Record(1000, 1000, 4, 2), {0x01, 0}}),
     "frame 0 cannot make 1000 x 1000 pixels from 2 bytes"},
    {"CIF: a damaged type-04 stream", Format::kCif, Join({Record(2, 1, 4, 1), {0x03}}),
     "frame 0 has a damaged type 04 stream"},
    {"CIF: no room for the type-08 count", Format::kCif, Join({Record(2, 1, 8, 1), {2}}),
     "frame 0 has no room for its pixel count"},
    {"CIF: a type-08 count not the frame's", Format::kCif, Join({Record(2, 2, 8, 3), {5, 0, 0}}),
     "frame 0 counts 5 pixels, not 2 x 2"},
    {"CIF: a type-08 frame far larger than its record", Format::kCif, Join({Record(255, 255, 8, 3), {0x01, 0xFE, 0}}),
     "frame 0 cannot make 255 x 255 pixels from 3 bytes"},
    {"CIF: a damaged type-08 stream", Format::kCif, Join({Record(2, 1, 8, 3), {2, 0, 0xC9}}),
     "frame 0 has a damaged type 08 stream"},
    {"CIF: an unknown coding", Format::kCif, Join({Record(1, 1, 0x0106, 1), {1}}),
     "frame 0 has coding 6, none of 0, 2, 4 and 8"},
    {"CIF: damage after a good frame", Format::kCif, Join({Record(1, 1, 0, 1), {1}, {0, 0}}),
     "frame 1's header is cut short"},

    // CFA
    {"CFA: shorter than its header", Format::kCfa, Bytes(75, 0), "is 75 bytes long, shorter than its 76-byte header"},
    {"CFA: no bits per code", Format::kCfa, Join({CfaHeader(1, 1, 1, 0, 1, 76), {0x00, 0}}),
     "has 0 bits per code, not 1 to 8"},
    {"CFA: 9 bits per code", Format::kCfa, Join({CfaHeader(1, 1, 2, 9, 1, 76), {0x81, 0}}),
     "has 9 bits per code, not 1 to 8"},
    {"CFA: rows too short for their codes", Format::kCfa, Join({CfaHeader(9, 1, 1, 1, 1, 78), {0, 1}, {0x00, 0}}),
     "has rows of 1 bytes, too short for 9 codes of 1 bits"},
    {"CFA: pixel data inside the header", Format::kCfa, Join({CfaHeader(1, 1, 1, 1, 1, 70), {0x00, 0}}),
     "has its pixel data start at 70, not between its 76-byte header and its end (78)"},
    {"CFA: pixel data past the end", Format::kCfa, Join({CfaHeader(1, 1, 1, 1, 1, 79), {0x00, 0}}),
     "has its pixel data start at 79, not between its 76-byte header and its end (78)"},
    {"CFA: a colour table with 8-bit codes", Format::kCfa, Join({CfaHeader(1, 1, 1, 8, 1, 78), {5, 6}, {0x00, 0}}),
     "has a colour table of 2 codes with 8 bits per code"},
    {"CFA: a colour table longer than its codes reach", Format::kCfa,
     Join({CfaHeader(1, 1, 1, 1, 1, 79), {5, 6, 7}, {0x00, 0}}),
     "has a colour table of 3 codes, more than 1 bits reach"},
    {"CFA: frames far larger than the pixel data", Format::kCfa,
     Join({CfaHeader(65535, 65535, 65535, 8, 255, 76), {0xFF, 0}}),
     "cannot make 255 frames of 65535 x 65535 bytes from 2 bytes"},
    {"CFA: frames within what the pixel data can make, beyond what an animation may have", Format::kCfa,
     Join({CfaHeader(4096, 128, 512, 1, 129, 78), {1, 2}, Repeated({0xFF, 0}, 66048)}),
     "has more pixels than an animation may have"},
    {"CFA: pixel data that ends early", Format::kCfa, Join({CfaHeader(1, 2, 1, 1, 2, 78), {1, 2}, {0x81, 0}}),
     "pixel data ends early"},
    {"CFA: a run past the pixel data", Format::kCfa, Join({CfaHeader(1, 2, 1, 1, 1, 78), {1, 2}, {0x82, 0}}),
     "pixel data has a run past its end"},
    {"CFA: a code beyond the colour table", Format::kCfa,
     Join({CfaHeader(2, 1, 1, 2, 2, 79), {1, 2, 3}, {0x01, 0x40, 0x70}}),  // codes 1 0, then 1 3
     "frame 1 has a code beyond the colour table"},

    // DFA
    {"DFA: shorter than its header", Format::kDfa, Bytes(11, 0), "is 11 bytes long, shorter than its 12-byte header"},
    {"DFA: no frames", Format::kDfa, Join({Words({0, 0, 0, 1, 1, 2}), {0x00, 5}}), "counts no frames"},
    {"DFA: frame 0 cut short", Format::kDfa, Join({Words({1, 0, 0, 2, 2, 6}), {0x83, 5}}),
     "frame 0 ends early: 2 of its 6 bytes are there"},
    {"DFA: frame 0 far larger than its bytes", Format::kDfa, Join({Words({1, 0, 0, 65535, 65535, 2}), {0xFF, 5}}),
     "frame 0 cannot make 65535 x 65535 pixels from 2 bytes"},
    {"DFA: more frames than its bytes hold", Format::kDfa,
     Join({Words({65535, 0, 0, 1, 1, 2}), {0x00, 5}, Words({2, 0})}),
     "counts 65535 frames, more than its 4 bytes after frame 0 can hold"},
    {"DFA: frames within what its bytes hold, beyond what an animation may have", Format::kDfa,
     Join({Words({1100, 0, 0, 320, 200, 1000}), Repeated({0xFF, 7}, 500), Repeated(Words({2, 0}), 1099)}),
     "has more pixels than an animation may have"},
    {"DFA: frame 0 with a run past its end", Format::kDfa, Join({Words({1, 0, 0, 2, 1, 2}), {0x82, 5}}),
     "frame 0 has a run past its end"},
    {"DFA: frame 0 ending early within clen", Format::kDfa, Join({Words({1, 0, 0, 2, 1, 2}), {0x80, 5}}),
     "frame 0 ends early"},
    {"DFA: frame 0 complete before clen", Format::kDfa, Join({Words({1, 0, 0, 2, 1, 3}), {0x81, 5, 0}}),
     "frame 0 is complete after 2 of its 3 bytes"},
    {"DFA: a frame's words missing", Format::kDfa,
     Join({Words({3, 0, 0, 2, 1, 2}), {0x81, 5}, Words({8, 1, 0, 2}), {1, 2}}), "frame 2 ends early"},
    {"DFA: a patch header cut short", Format::kDfa, Join({Words({2, 0, 0, 2, 1, 2}), {0x81, 5}, Words({8, 1, 0})}),
     "frame 1 ends early"},
    {"DFA: patch pixels cut short", Format::kDfa,
     Join({Words({2, 0, 0, 2, 1, 2}), {0x81, 5}, Words({11, 1, 0, 5}), {1, 2}}), "frame 1 ends early"},
    {"DFA: a patch outside its frame", Format::kDfa,
     Join({Words({2, 0, 0, 2, 2, 2}), {0x83, 5}, Words({8, 1, 3, 2}), {1, 2}}),
     "frame 1 has a patch of 2 pixels at 3, outside its 2 x 2 pixels"},
    {"DFA: a size word not what the patches take", Format::kDfa,
     Join({Words({2, 0, 0, 2, 1, 2}), {0x81, 5}, Words({9, 1, 0, 2}), {1, 2}}),
     "frame 1's size word says 9 bytes, its patches take 8"},
};

class AnimationDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(AnimationDamage, GivesItsReasonAndAllocatesLittle) {
    const DamageCase& item = GetParam();
    // Set back just before the decoder runs: what the table or GoogleTest allocated earlier must
    // not count towards the decoder's largest block.
    largestAllocation = 0;
    std::string problem = ProblemOf(item.format, item.entry);
    EXPECT_EQ(problem, item.problem);
    // The limit is 1 MiB for a single block, not for the sum of blocks. A decoder that believed a
    // claim of 65535 x 65535 pixels would ask for about 4 GB; the longest entry here is about 132
    // KB, so a plain copy of the input stays below the limit.
    EXPECT_LT(largestAllocation, std::size_t{1} << 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimationDamage, testing::ValuesIn(kDamage));

}  // namespace
