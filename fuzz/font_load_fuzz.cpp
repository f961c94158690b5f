// The font editor's Load of a font file.
#include <algorithm>
#include <string>

#include "font_file.h"
#include "fuzz_entries.h"
#include "scratch_directory.h"

void FuzzFontLoad(FuzzInput input) {
    const ScratchDirectory& scratch = ScratchDirectory::Fresh();
    std::string path = (scratch.game() / "FONT.FNT").string();
    WriteFuzzFile(path, input.data(), input.size());
    fontedit::FontFile font;
    // Only a too large height is an expected refusal; any other exception leaves the function and
    // counts as a bug.
    try {
        fontedit::Load(font, path);
    } catch (const fontedit::HeightTooLargeError&) {
        FuzzCheck(font == fontedit::FontFile{}, "a refused font leaves the model cleared");
        return;
    }
    // Checked before the loop, which adds the height to rows.begin() and relies on it staying
    // within the rows.
    FuzzCheck(font.height <= fontedit::kMaxRows, "the model holds at most 32 rows");
    for (const fontedit::GlyphRows& rows : font.rows) {
        FuzzCheck(std::all_of(rows.begin() + font.height, rows.end(), [](std::uint16_t r) { return r == 0; }),
                  "rows beyond the height are 0");
    }
    // A file holding the whole layout encodes back to its own start.
    std::string encoded = fontedit::Encode(font);
    // A shorter input is not compared, as std::equal would read past its end; in a longer one the
    // bytes after the layout are ignored.
    if (!input.empty() && input.size() >= encoded.size()) {
        FuzzCheck(std::equal(encoded.begin(), encoded.end(), input.begin(),
                             [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }),
                  "the font survives a round trip");
    }
}
