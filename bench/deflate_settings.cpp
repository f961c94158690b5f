// The measurement behind the deflate setting the unpacker writes PNG pictures with: every PNG
// picture under a converted tree is read back to the RGBA rows the unpacker compressed, and
// those rows are compressed again with each zlib level and strategy and each libdeflate level,
// under the filters None, Sub and Up (one filter for every row). Prints the time for all the
// pictures (the best of three runs, one core) and the total compressed size against zlib's
// level 6 without filters, which is how the pictures were written before libdeflate.
//
//     deflate_settings CONVERTED_TREE

#include <png.h>
#include <zlib.h>
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::uint8_t>;  // each row: its filter byte, then 4 bytes a pixel

constexpr std::size_t kBytesPerPixel = 4;

enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2 };
constexpr Filter kFilters[] = {kNone, kSub, kUp};

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

bool IsPngName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return extension == ".PNG";
}

std::vector<Picture> ReadPictures(const std::filesystem::path& tree) {
    std::vector<std::filesystem::path> paths;
    for (const auto& item : std::filesystem::recursive_directory_iterator(tree)) {
        if (item.is_regular_file() && IsPngName(item.path())) paths.push_back(item.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Picture> pictures;
    for (const auto& path : paths) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.string().c_str())) continue;
        image.format = PNG_FORMAT_RGBA;
        Picture picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
        if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
            pictures.push_back(std::move(picture));
        } else {
            std::fprintf(stderr, "skipped %s: %s\n", path.string().c_str(), image.message);
        }
    }
    return pictures;
}

Rows Filtered(const Picture& picture, Filter filter) {
    const std::size_t stride = std::size_t{picture.width} * kBytesPerPixel;
    Rows rows((stride + 1) * picture.height);
    for (std::size_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = &picture.rgba[y * stride];
        const std::uint8_t* above = y > 0 ? row - stride : nullptr;
        std::uint8_t* out = &rows[y * (stride + 1)];
        *out++ = filter;
        for (std::size_t i = 0; i < stride; ++i) {
            std::uint8_t left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
            std::uint8_t up = above != nullptr ? above[i] : 0;
            std::uint8_t predicted = filter == kSub ? left : filter == kUp ? up : 0;
            out[i] = static_cast<std::uint8_t>(row[i] - predicted);
        }
    }
    return rows;
}

using Compress = std::function<std::size_t(const Rows&, std::vector<std::uint8_t>&)>;

// One stream, reset between pictures and made anew only when the setting changes: making one for
// every picture costs more in allocation than level 1 takes to compress (the C library gives
// the stream's memory back to the system at each end and takes it again at the next start).
class ZlibStream {
public:
    ~ZlibStream() { End(); }

    std::size_t Compress(const Rows& rows, std::vector<std::uint8_t>& out, int level, int strategy) {
        if (!open_ || level != level_ || strategy != strategy_) {
            End();
            if (deflateInit2(&stream_, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) return 0;
            open_ = true;
            level_ = level;
            strategy_ = strategy;
        } else if (deflateReset(&stream_) != Z_OK) {
            return 0;
        }
        out.resize(deflateBound(&stream_, rows.size()));
        stream_.next_in = const_cast<Bytef*>(rows.data());
        stream_.avail_in = static_cast<uInt>(rows.size());
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<uInt>(out.size());
        return deflate(&stream_, Z_FINISH) == Z_STREAM_END ? stream_.total_out : 0;
    }

private:
    void End() {
        if (open_) deflateEnd(&stream_);
        open_ = false;
    }

    z_stream stream_{};
    bool open_ = false;
    int level_ = 0;
    int strategy_ = 0;
};

std::size_t ZlibCompress(const Rows& rows, std::vector<std::uint8_t>& out, int level, int strategy) {
    static ZlibStream stream;
    return stream.Compress(rows, out, level, strategy);
}

// Likewise one compressor, made anew only when the level changes.
std::size_t LibdeflateCompress(const Rows& rows, std::vector<std::uint8_t>& out, int level) {
    struct Deleter {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    static std::unique_ptr<libdeflate_compressor, Deleter> compressor;
    static int compressorLevel = 0;
    if (!compressor || level != compressorLevel) {
        compressor.reset(libdeflate_alloc_compressor(level));
        compressorLevel = level;
    }
    out.resize(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
    return libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), out.data(), out.size());
}

struct Measured {
    double milliseconds = 1e30;
    std::size_t bytes = 0;
};

Measured Measure(const std::vector<Rows>& pictures, const Compress& compress) {
    Measured best;
    std::vector<std::uint8_t> out;
    for (int run = 0; run < 3; ++run) {
        std::size_t bytes = 0;
        auto start = std::chrono::steady_clock::now();
        for (const Rows& rows : pictures) bytes += compress(rows, out);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = {std::min(best.milliseconds, took.count()), bytes};
    }
    return best;
}

struct Setting {
    std::string name;
    Compress compress;
};

std::vector<Setting> Settings() {
    std::vector<Setting> settings;
    for (auto [name, strategy] : {std::pair{"zlib", Z_DEFAULT_STRATEGY}, std::pair{"zlib filtered", Z_FILTERED}}) {
        for (int level = 1; level <= 9; ++level) {
            settings.push_back({std::string(name) + " level " + std::to_string(level),
                                [level, strategy](const Rows& rows, std::vector<std::uint8_t>& out) {
                                    return ZlibCompress(rows, out, level, strategy);
                                }});
        }
    }
    // These two strategies do the same at every level.
    settings.push_back({"zlib run-length", [](const Rows& rows, std::vector<std::uint8_t>& out) {
                            return ZlibCompress(rows, out, 6, Z_RLE);
                        }});
    settings.push_back({"zlib Huffman only", [](const Rows& rows, std::vector<std::uint8_t>& out) {
                            return ZlibCompress(rows, out, 6, Z_HUFFMAN_ONLY);
                        }});
    // Levels 10 to 12 take over ten times as long as 9.
    for (int level = 1; level <= 9; ++level) {
        settings.push_back({"libdeflate level " + std::to_string(level),
                            [level](const Rows& rows, std::vector<std::uint8_t>& out) {
                                return LibdeflateCompress(rows, out, level);
                            }});
    }
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: deflate_settings CONVERTED_TREE\n");
        return 2;
    }
    std::vector<Picture> pictures = ReadPictures(argv[1]);
    std::size_t pixels = 0;
    for (const Picture& picture : pictures) pixels += std::size_t{picture.width} * picture.height;
    std::vector<std::vector<Rows>> byFilter;
    for (Filter filter : kFilters) {
        std::vector<Rows> rows;
        for (const Picture& picture : pictures) rows.push_back(Filtered(picture, filter));
        byFilter.push_back(std::move(rows));
    }

    // One pass untimed first: the first passes over the freshly made rows run several times
    // slower on these machines, and would skew the first setting.
    std::size_t before = 0;
    std::vector<std::uint8_t> out;
    for (Filter filter : kFilters) {
        std::size_t bytes = 0;
        for (const Rows& rows : byFilter[filter]) bytes += ZlibCompress(rows, out, 6, Z_DEFAULT_STRATEGY);
        if (filter == kNone) before = bytes;
    }
    std::printf("%zu PNG pictures, %zu pixels; sizes against zlib level 6 without filters, %zu bytes\n",
                pictures.size(), pixels, before);
    std::printf("%-22s %20s %20s %20s\n", "ms and size", "filter None", "filter Sub", "filter Up");
    for (const Setting& setting : Settings()) {
        std::printf("%-22s", setting.name.c_str());
        for (Filter filter : kFilters) {
            Measured measured = Measure(byFilter[filter], setting.compress);
            std::printf(" %8.1f ms %7.0f %%", measured.milliseconds,
                        100.0 * static_cast<double>(measured.bytes) / static_cast<double>(std::max<std::size_t>(before, 1)));
        }
        std::printf("\n");
    }
}
