/*
 * Reads an entry into one flat list of 12,288 cells and cuts that into the three layers; writing
 * joins the layers into the same flat list and stores it plain or as runs. Because the runs are
 * made over the flat list, one may cross from a layer into the next. Decoding gives a Problem at
 * the first fault it meets, so a file that comes back has three full layers.
 */
#include "rmd.h"

#include <algorithm>

namespace {

constexpr std::size_t kMostCopy = 0x7FFF;    // the largest positive count
constexpr std::size_t kMostRepeat = 0x8000;  // the most negative count, as a repeat

// The run-length code of the cells, after the count of values.
void AppendRuns(Bytes& out, const std::vector<std::uint16_t>& cells) {
    // Cells from copyStart up to at wait to go out as a copy; those before copyStart are already
    // written.
    std::size_t copyStart = 0;
    std::size_t at = 0;
    auto flushCopy = [&] {
        while (copyStart < at) {
            const std::size_t count = std::min(kMostCopy, at - copyStart);
            AppendU16(out, static_cast<std::uint16_t>(count));
            for (std::size_t k = copyStart; k < copyStart + count; ++k) AppendU16(out, cells[k]);
            copyStart += count;
        }
    };
    while (at < cells.size()) {
        std::size_t run = 1;
        while (at + run < cells.size() && run < kMostRepeat && cells[at + run] == cells[at]) ++run;
        // A repeat of two costs what a copy of two does, and ends a copy under way: only when
        // no copy is under way does it pay.
        if (run >= 3 || (run == 2 && copyStart == at)) {
            flushCopy();
            // The negated count is stored in two's complement: a run of 3 becomes 0xFFFD, and the
            // longest, 0x8000, stays 0x8000.
            AppendU16(out, static_cast<std::uint16_t>(-static_cast<std::int32_t>(run)));
            AppendU16(out, cells[at]);
            at += run;
            copyStart = at;
        } else {
            // The run joins the waiting copy whole: 5, 7, 7, 9 goes out as one copy of 4.
            at += run;
        }
    }
    flushCopy();
}

}  // namespace

Result<RmdFile> DecodeRmd(std::span<const std::uint8_t> entry) {
    if (entry.size() < 2) return Problem{"it is too short to be a map"};
    std::vector<std::uint16_t> cells;
    const std::uint16_t first = ReadU16(entry.data());
    RmdFile file;
    file.plain = first == 0;
    if (file.plain) {
        if (entry.size() != kRmdPlainSize) {
            return Problem{"it is stored plain, but is " + std::to_string(entry.size()) + " bytes, not 24,576"};
        }
        cells.resize(kRmdCells);
        // Reading starts at offset 0, not 2, since the 0 that marks the form is also a cell.
        for (std::size_t k = 0; k < kRmdCells; ++k) cells[k] = ReadU16(entry.data() + 2 * k);
    } else {
        if (first != kRmdCells) return Problem{"it decodes to " + std::to_string(first) + " values, not 12,288"};
        if (entry.size() % 2 != 0) return Problem{"its run-length code ends inside a word"};
        cells.reserve(kRmdCells);
        std::size_t at = 2;
        // Does no bounds check of its own: the even size and the loop condition cover each count,
        // the test on words covers the data.
        auto word = [&] { std::uint16_t value = ReadU16(entry.data() + at); at += 2; return value; };
        while (at < entry.size()) {
            const std::string where = " at offset " + std::to_string(at);
            const auto count = static_cast<std::int16_t>(word());
            if (count == 0) return Problem{"its run-length code has a count of 0" + where};
            const std::size_t values = count > 0 ? std::size_t(count) : std::size_t(-std::int32_t{count});
            // The subtraction cannot wrap, because this same test keeps cells from growing past
            // kRmdCells.
            if (values > kRmdCells - cells.size()) return Problem{"its run" + where + " decodes past 12,288 values"};
            const std::size_t words = count > 0 ? values : 1;
            if (words > (entry.size() - at) / 2) return Problem{"its run" + where + " runs past the end"};
            if (count > 0) {
                for (std::size_t k = 0; k < values; ++k) cells.push_back(word());
            } else {
                cells.insert(cells.end(), values, word());
            }
            // Tested before another count is read, or leftover bytes would be reported as a faulty
            // run.
            if (cells.size() == kRmdCells && at < entry.size()) {
                return Problem{"it has " + std::to_string(entry.size() - at) + " bytes after its last run"};
            }
        }
        if (cells.size() != kRmdCells) {
            return Problem{"its run-length code decodes to " + std::to_string(cells.size()) + " values, not 12,288"};
        }
    }
    for (std::size_t layer = 0; layer < 3; ++layer) {
        auto begin = cells.begin() + static_cast<std::ptrdiff_t>(layer * kRmdLayerCells);
        file.layers[layer].assign(begin, begin + kRmdLayerCells);
    }
    return file;
}

Result<Bytes> EncodeRmd(const RmdFile& file) {
    std::vector<std::uint16_t> cells;
    cells.reserve(kRmdCells);
    for (const std::vector<std::uint16_t>& layer : file.layers) {
        if (layer.size() != kRmdLayerCells) {
            return Problem{"a layer holds " + std::to_string(layer.size()) + " cells, not 64 x 64"};
        }
        cells.insert(cells.end(), layer.begin(), layer.end());
    }
    Bytes out;
    // With a first cell other than 0, a plain entry would be read back as run-length code, so such
    // a file is coded in runs despite its plain flag.
    if (file.plain && cells[0] == 0) {
        out.reserve(kRmdPlainSize);
        for (std::uint16_t cell : cells) AppendU16(out, cell);
        return out;
    }
    AppendU16(out, static_cast<std::uint16_t>(kRmdCells));
    AppendRuns(out, cells);
    return out;
}
