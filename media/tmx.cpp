#include "tmx.h"

#include <libdeflate.h>
// zlib reads its input through pointers to const.
#define ZLIB_CONST
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "failure.h"

namespace {

// The version of the format and of the program that wrote it, as Debian's Tiled writes them:
// a map re-saved there keeps these attributes, and every Tiled since reads them.
constexpr std::string_view kFormatVersion = "1.8";
constexpr std::string_view kTiledVersion = "1.8.2";
// The zlib level of compressed layer data, stated on the map so that Tiled saves its layers
// again at the same level, and so with the same bytes: the fastest, as a map holds runs of few
// values that every level makes small.
constexpr int kCompressionLevel = 1;
static_assert(kCompressionLevel <= 1, "the zlib header Writer::Zlib writes states the fastest levels");

// ---- Writing ---------------------------------------------------------------------------------
// The XML is written as Tiled's own writer lays it out: one space of indent per level, an empty
// element closed as <point/>, attributes in Tiled's order.

// Text escaped as Tiled escapes it: for a double-quoted attribute, or for an element's text,
// where line feeds and tabs stand as they are.
std::string Escaped(std::string_view text, bool attribute = true) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        default: out += c;
        }
    }
    return out;
}

// The shortest decimal form that reads back as the same number ("12", "12.5").
std::string Number(double value) {
    std::array<char, 32> text{};
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), end);
}

// zlib's deflate of a layer's GIDs: a raw stream (negative window bits) with zlib's other
// defaults, as Tiled's. One state serves every layer a thread writes, reset between them: a
// state made for each layer costs more than the compression itself, as zlib allocates and
// clears a quarter of a megabyte for it. A reset state compresses exactly as a new one.
class Deflater {
public:
    static Deflater& OfThisThread() {
        thread_local Deflater deflater;
        return deflater;
    }

    ~Deflater() { deflateEnd(&stream_); }

    // Appends the deflate stream of raw to out.
    void Deflate(std::span<const std::uint8_t> raw, Bytes& out) {
        if (deflateReset(&stream_) != Z_OK) throw std::bad_alloc();
        const std::size_t at = out.size();
        out.resize(at + deflateBound(&stream_, static_cast<uLong>(raw.size())));
        stream_.next_in = raw.data();
        stream_.avail_in = static_cast<uInt>(raw.size());
        stream_.next_out = out.data() + at;
        stream_.avail_out = static_cast<uInt>(out.size() - at);
        // With room for any input (deflateBound), zlib fails here only for want of memory.
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
        out.resize(at + stream_.total_out);
    }

private:
    Deflater() {
        if (deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();  // zlib fails here only for want of memory
        }
    }

    z_stream stream_{};
};

struct Writer {
    TmxLayerFormat format;
    std::string xml;
    std::uint32_t nextLayerId = 1;
    std::uint32_t nextObjectId = 1;

    void Indent(int depth) { xml.append(static_cast<std::size_t>(depth), ' '); }

    void Properties(const TmxProperties& properties, int depth) {
        if (properties.empty()) return;
        Indent(depth);
        xml += "<properties>\n";
        for (const TmxProperty& property : properties) {
            Indent(depth + 1);
            xml += "<property name=\"" + Escaped(property.name) + "\"";
            // Tiled leaves out the type of a string property, and writes a value of several
            // lines as the element's text.
            if (property.type != "string") xml += " type=\"" + Escaped(property.type) + "\"";
            if (property.value.find('\n') == std::string::npos) {
                xml += " value=\"" + Escaped(property.value) + "\"/>\n";
            } else {
                xml += ">" + Escaped(property.value, false) + "</property>\n";
            }
        }
        Indent(depth);
        xml += "</properties>\n";
    }

    // Tiled's CSV: a line of GIDs for each row, every row but the last ending in a comma. The
    // digits are written into a buffer of the layer's most characters (10 digits, a comma and
    // a line feed to a GID), which is then appended whole.
    void Csv(const std::vector<std::uint32_t>& gids, std::uint32_t width) {
        const std::size_t most = 12 * gids.size() + 2;
        auto text = std::make_unique_for_overwrite<char[]>(most);
        char* at = text.get();
        *at++ = '\n';
        for (std::size_t i = 0; i < gids.size(); ++i) {
            at = std::to_chars(at, text.get() + most, gids[i]).ptr;
            if (i + 1 < gids.size()) {
                *at++ = ',';
                if ((i + 1) % width == 0) *at++ = '\n';
            }
        }
        *at++ = '\n';
        xml.append(text.get(), at);
    }

    // Tiled's base64 of zlib data: the GIDs as little-endian u32, compressed with zlib as Tiled
    // does, on a line of its own (Tiled indents it and the closing tag the same at any depth).
    // The stream is zlib's: its header for the level, zlib's deflate of the GIDs, and their
    // Adler-32, which libdeflate sums several times faster than zlib.
    void Zlib(const std::vector<std::uint32_t>& gids) {
        // The GIDs' own memory where the machine is little-endian.
        Bytes swapped;
        std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(gids.data()), 4 * gids.size());
        if constexpr (std::endian::native != std::endian::little) {
            swapped.reserve(raw.size());
            for (std::uint32_t gid : gids) AppendU32(swapped, gid);
            raw = swapped;
        }
        Bytes compressed = {0x78, 0x01};  // deflate, a 32 KiB window, the fastest levels (0 and 1)
        Deflater::OfThisThread().Deflate(raw, compressed);
        const std::uint32_t sum = libdeflate_adler32(1, raw.data(), raw.size());
        for (int shift = 24; shift >= 0; shift -= 8) compressed.push_back(static_cast<std::uint8_t>(sum >> shift));
        xml += "\n   ";
        Base64(compressed);
        xml += "\n  ";
    }

    void Base64(std::span<const std::uint8_t> bytes) {
        constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const std::size_t start = xml.size();
        xml.resize(start + 4 * ((bytes.size() + 2) / 3));
        char* out = xml.data() + start;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const std::size_t held = std::min<std::size_t>(3, bytes.size() - i);
            std::uint32_t group = std::uint32_t{bytes[i]} << 16;
            if (held > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
            if (held > 2) group |= bytes[i + 2];
            for (std::size_t k = 0; k < 4; ++k) *out++ = k <= held ? kAlphabet[group >> (18 - 6 * k) & 63] : '=';
        }
    }

    void Object(const TmxObject& object, int depth) {
        Indent(depth);
        xml += "<object id=\"" + std::to_string(nextObjectId++) + "\"";
        if (!object.type.empty()) xml += " type=\"" + Escaped(object.type) + "\"";
        xml += " x=\"" + Number(object.x) + "\" y=\"" + Number(object.y) + "\">\n";
        Properties(object.properties, depth + 1);
        Indent(depth + 1);
        xml += "<point/>\n";
        Indent(depth);
        xml += "</object>\n";
    }

    void Layer(const TmxLayer& layer, const TmxMap& map, int depth) {
        Indent(depth);
        const std::string head = " id=\"" + std::to_string(nextLayerId++) + "\" name=\"" + Escaped(layer.name) + "\"";
        switch (layer.kind) {
        case TmxLayerKind::kTiles:
            xml += "<layer" + head + " width=\"" + std::to_string(map.width) + "\" height=\"" +
                   std::to_string(map.height) + "\">\n";
            Properties(layer.properties, depth + 1);
            Indent(depth + 1);
            if (format == TmxLayerFormat::kCsv) {
                xml += "<data encoding=\"csv\">";
                Csv(layer.gids, map.width);
            } else {
                xml += "<data encoding=\"base64\" compression=\"zlib\">";
                Zlib(layer.gids);
            }
            xml += "</data>\n";
            Indent(depth);
            xml += "</layer>\n";
            return;
        case TmxLayerKind::kObjects:
            xml += "<objectgroup" + head;
            if (layer.properties.empty() && layer.objects.empty()) {
                xml += "/>\n";
                return;
            }
            xml += ">\n";
            Properties(layer.properties, depth + 1);
            for (const TmxObject& object : layer.objects) Object(object, depth + 1);
            Indent(depth);
            xml += "</objectgroup>\n";
            return;
        case TmxLayerKind::kGroup:
            xml += "<group" + head;
            if (layer.properties.empty() && layer.layers.empty()) {
                xml += "/>\n";
                return;
            }
            xml += ">\n";
            Properties(layer.properties, depth + 1);
            for (const TmxLayer& inner : layer.layers) Layer(inner, map, depth + 1);
            Indent(depth);
            xml += "</group>\n";
            return;
        }
    }
};

// How many layers and objects a list of layers holds, groups and their contents included.
void Count(const std::vector<TmxLayer>& layers, std::uint32_t& layerCount, std::uint32_t& objectCount) {
    for (const TmxLayer& layer : layers) {
        ++layerCount;
        objectCount += static_cast<std::uint32_t>(layer.objects.size());
        Count(layer.layers, layerCount, objectCount);
    }
}

// ---- Reading ---------------------------------------------------------------------------------

// The most cells a map may have: far beyond any of the game's maps, and small enough that a
// layer's GIDs (4 bytes each) are at most 64 MiB. A larger map is refused before its data is
// decoded.
constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 24;
// Groups may hold groups; deeper nesting than this is refused rather than followed.
constexpr int kMaxGroupDepth = 64;

// pugixml's defaults, and the text of an element that holds nothing but whitespace kept: a
// property's value may be that.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_ws_pcdata_single;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Base64 as Tiled writes it, whitespace anywhere; nothing when a character is not of the
// alphabet or the padding is wrong.
std::optional<Bytes> DecodeBase64(std::string_view text) {
    std::array<int, 256> value{};
    value.fill(-1);
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) value[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);

    Bytes out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int held = 0;
    int padding = 0;
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0 || padding > 0) return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    // What is left is fewer than 8 bits, all of them 0 padding for a well-formed text; the '='
    // signs make the whole a multiple of 4 characters.
    if (padding > 2 || held >= 6 || (bits & ((1u << held) - 1)) != 0) return std::nullopt;
    return out;
}

class Reader {
public:
    explicit Reader(const std::string& path) : path_(path) {}

    TmxMap Map(std::span<const std::uint8_t> bytes) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed =
            document.load_buffer(bytes.data(), bytes.size(), kParse, pugi::encoding_utf8);
        if (!parsed) {
            const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
            const std::size_t line =
                1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + std::min(offset, bytes.size()), '\n'));
            throw Error("it is not well-formed XML (line " + std::to_string(line) + ": " + parsed.description() + ")");
        }
        const pugi::xml_node root = document.document_element();
        if (std::string_view(root.name()) != "map") throw Error("it is not a map: its root element is <" + std::string(root.name()) + ">");
        if (std::string_view(root.attribute("infinite").value()) == "1") {
            throw Error("it is an infinite map; save it with the map's \"Infinite\" unchecked");
        }
        const std::string_view orientation = root.attribute("orientation").value();
        if (orientation != "orthogonal") throw Error("it is " + Quoted(orientation) + ", not orthogonal");

        TmxMap map;
        map.width = Whole(root, "width", "the map");
        map.height = Whole(root, "height", "the map");
        map.tileWidth = Whole(root, "tilewidth", "the map");
        map.tileHeight = Whole(root, "tileheight", "the map");
        if (map.width == 0 || map.height == 0 || std::uint64_t{map.width} * map.height > kMaxCells) {
            throw Error("it is " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                        " cells; a map has 1 to " + std::to_string(kMaxCells) + " cells");
        }
        // Objects are placed in cells by dividing by the tile size.
        if (map.tileWidth == 0 || map.tileHeight == 0) {
            throw Error("its tiles are " + std::to_string(map.tileWidth) + " x " + std::to_string(map.tileHeight) +
                        " pixels");
        }
        width_ = map.width;
        height_ = map.height;

        int tilesets = 0;
        for (const pugi::xml_node tileset : root.children("tileset")) {
            ++tilesets;
            map.tilesetSource = tileset.attribute("source").value();
            map.firstGid = Whole(tileset, "firstgid", "its tileset");
        }
        if (tilesets != 1) throw Error("it has " + std::to_string(tilesets) + " tilesets, not one");
        map.properties = Properties(root);
        map.layers = Layers(root, 0);
        return map;
    }

private:
    Failure Error(const std::string& reason) const {
        return Failure("EMapError", "Cannot read the map " + path_ + ": " + reason);
    }

    static std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

    // A layer as messages name it.
    static std::string LayerName(const pugi::xml_node layer) {
        return "the layer " + Quoted(layer.attribute("name").value());
    }

    // An attribute that must be a whole number; what names its element in the message.
    std::uint32_t Whole(const pugi::xml_node node, const char* attribute, const std::string& what) const {
        const std::string_view text = Trimmed(node.attribute(attribute).value());
        std::uint32_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            throw Error(what + " has " + attribute + " " + Quoted(node.attribute(attribute).value()) +
                        ", not a whole number");
        }
        return value;
    }

    // An object's coordinate: a finite number, 0 when absent.
    double Coordinate(const pugi::xml_node object, const char* attribute) const {
        const pugi::xml_attribute found = object.attribute(attribute);
        if (!found) return 0;
        const std::string_view text = Trimmed(found.value());
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
            throw Error("the object " + std::string(object.attribute("id").value()) + " has " + attribute + " " +
                        Quoted(found.value()) + ", not a number");
        }
        return value;
    }

    // The <properties> of an element, in document order. A multi-line string property keeps its
    // value as the element's text; a property of a custom class keeps none.
    static TmxProperties Properties(const pugi::xml_node node) {
        TmxProperties properties;
        for (const pugi::xml_node list : node.children("properties")) {
            for (const pugi::xml_node property : list.children("property")) {
                TmxProperty read;
                read.name = property.attribute("name").value();
                if (const pugi::xml_attribute type = property.attribute("type")) read.type = type.value();
                const pugi::xml_attribute value = property.attribute("value");
                read.value = value ? value.value() : property.text().get();
                properties.push_back(std::move(read));
            }
        }
        return properties;
    }

    std::vector<TmxLayer> Layers(const pugi::xml_node parent, int depth) {
        std::vector<TmxLayer> layers;
        for (const pugi::xml_node node : parent.children()) {
            const std::string_view element = node.name();
            TmxLayer layer;
            if (element == "layer") {
                layer.kind = TmxLayerKind::kTiles;
                layer.gids = Gids(node);
            } else if (element == "objectgroup") {
                layer.kind = TmxLayerKind::kObjects;
                for (const pugi::xml_node object : node.children("object")) layer.objects.push_back(Object(object));
            } else if (element == "group") {
                if (depth >= kMaxGroupDepth) throw Error("its groups are nested deeper than " + std::to_string(kMaxGroupDepth));
                layer.kind = TmxLayerKind::kGroup;
                layer.layers = Layers(node, depth + 1);
            } else {
                // Tilesets, properties, image layers and editor settings are no layers of cells.
                continue;
            }
            layer.name = node.attribute("name").value();
            layer.properties = Properties(node);
            layers.push_back(std::move(layer));
        }
        return layers;
    }

    TmxObject Object(const pugi::xml_node node) const {
        TmxObject object;
        object.id = node.attribute("id").as_uint();
        // Tiled 1.9 and later save an object's type as its class.
        const pugi::xml_attribute type = node.attribute("class") ? node.attribute("class") : node.attribute("type");
        object.type = type.value();
        object.x = Coordinate(node, "x");
        object.y = Coordinate(node, "y");
        object.properties = Properties(node);
        return object;
    }

    std::vector<std::uint32_t> Gids(const pugi::xml_node layer) const {
        const std::uint32_t width = Whole(layer, "width", LayerName(layer));
        const std::uint32_t height = Whole(layer, "height", LayerName(layer));
        if (width != width_ || height != height_) {
            throw Error(LayerName(layer) + " is " + std::to_string(width) + " x " + std::to_string(height) +
                        " cells, not the map's " + std::to_string(width_) + " x " + std::to_string(height_));
        }
        const pugi::xml_node data = layer.child("data");
        if (!data) throw Error(LayerName(layer) + " has no <data>");
        const std::string_view encoding = data.attribute("encoding").value();
        const std::string_view compression = data.attribute("compression").value();
        std::vector<std::uint32_t> gids;
        if (encoding.empty()) {
            if (!compression.empty()) throw Error(LayerName(layer) + " has compressed data without an encoding");
            gids = TileElements(data);
        } else if (encoding == "csv") {
            if (!compression.empty()) throw Error(LayerName(layer) + " has compressed CSV data");
            gids = Csv(layer, data.text().get());
        } else if (encoding == "base64") {
            gids = Base64(layer, data.text().get(), compression);
        } else {
            throw Error(LayerName(layer) + " has data in the encoding " + Quoted(encoding) +
                        ", not csv or base64");
        }
        if (gids.size() != Cells()) {
            throw Error(LayerName(layer) + " holds " + std::to_string(gids.size()) + " cells, not " +
                        std::to_string(width_) + " x " + std::to_string(height_));
        }
        return gids;
    }

    std::size_t Cells() const { return std::size_t{width_} * height_; }

    // <tile gid="..."/> elements; a <tile/> without a GID is an empty cell.
    std::vector<std::uint32_t> TileElements(const pugi::xml_node data) const {
        std::vector<std::uint32_t> gids;
        for (const pugi::xml_node tile : data.children("tile")) {
            gids.push_back(tile.attribute("gid") ? Gid(data.parent(), tile.attribute("gid").value()) : 0);
            if (gids.size() > Cells()) break;  // one too many names the fault
        }
        return gids;
    }

    std::uint32_t Gid(const pugi::xml_node layer, std::string_view text) const {
        const std::string_view trimmed = Trimmed(text);
        std::uint32_t gid = 0;
        auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), gid);
        if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size()) {
            throw Error(LayerName(layer) + " holds " + Quoted(trimmed) + ", not a GID");
        }
        return gid;
    }

    // GIDs separated by commas, with any whitespace around them. Counting stops one past the
    // map's cells, so that a layer with too many is named without storing them all.
    std::vector<std::uint32_t> Csv(const pugi::xml_node layer, std::string_view text) const {
        std::vector<std::uint32_t> gids;
        gids.reserve(std::min(Cells(), text.size() / 2 + 1));
        const char* at = text.data();
        const char* const end = at + text.size();
        auto skipSpace = [&] {
            while (at < end && IsSpace(*at)) ++at;
        };
        skipSpace();
        if (at == end) return gids;
        while (gids.size() <= Cells()) {
            const char* const field = at;
            std::uint32_t gid = 0;
            const auto [next, error] = std::from_chars(at, end, gid);
            at = next;
            skipSpace();
            if (error != std::errc() || (at < end && *at != ',')) {
                const std::string_view rest(field, static_cast<std::size_t>(end - field));
                throw Error(LayerName(layer) + " holds " + Quoted(Trimmed(rest.substr(0, rest.find(',')))) +
                            ", not a GID");
            }
            gids.push_back(gid);
            if (at == end) break;
            ++at;  // the comma
            skipSpace();
        }
        return gids;
    }

    // Little-endian u32 GIDs, base64-encoded, compressed with zlib, gzip or zstd or not at all.
    // The GIDs must fill the layer exactly, so the inflated size is bounded by the map's size.
    std::vector<std::uint32_t> Base64(const pugi::xml_node layer, std::string_view text,
                                      std::string_view compression) const {
        const std::optional<Bytes> decoded = DecodeBase64(text);
        if (!decoded) throw Error(LayerName(layer) + " has base64 data that is not valid base64");
        const std::size_t expected = Cells() * 4;
        Bytes inflated;
        const Bytes* raw = &*decoded;
        if (!compression.empty()) {
            // A GID more than the layer needs shows data that holds too many cells.
            inflated.resize(expected + 4);
            std::size_t size = 0;
            if (compression == "zlib" || compression == "gzip") {
                std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
                    libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
                if (!decompressor) throw std::bad_alloc();
                const auto decompress = compression == "zlib" ? libdeflate_zlib_decompress : libdeflate_gzip_decompress;
                const libdeflate_result result = decompress(decompressor.get(), decoded->data(), decoded->size(),
                                                            inflated.data(), inflated.size(), &size);
                if (result == LIBDEFLATE_INSUFFICIENT_SPACE) size = inflated.size();
                else if (result != LIBDEFLATE_SUCCESS) {
                    throw Error(LayerName(layer) + " has " + std::string(compression) + " data that cannot be inflated");
                }
            } else if (compression == "zstd") {
                size = ZSTD_decompress(inflated.data(), inflated.size(), decoded->data(), decoded->size());
                if (ZSTD_getErrorCode(size) == ZSTD_error_dstSize_tooSmall) size = inflated.size();
                else if (ZSTD_isError(size)) {
                    throw Error(LayerName(layer) + " has zstd data that cannot be inflated (" +
                                ZSTD_getErrorName(size) + ")");
                }
            } else {
                throw Error(LayerName(layer) + " has data in the compression " + Quoted(compression) +
                            ", not zlib, gzip or zstd");
            }
            inflated.resize(size);
            raw = &inflated;
        }
        if (raw->size() % 4 != 0) {
            throw Error(LayerName(layer) + " has " + std::to_string(raw->size()) +
                        " bytes of data, not a whole number of 4-byte GIDs");
        }
        std::vector<std::uint32_t> gids(raw->size() / 4);
        for (std::size_t i = 0; i < gids.size(); ++i) {
            const std::uint8_t* p = raw->data() + 4 * i;
            gids[i] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        }
        return gids;
    }

    const std::string& path_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace

Bytes WriteTmx(const TmxMap& map, TmxLayerFormat format) {
    std::uint32_t layerCount = 0;
    std::uint32_t objectCount = 0;
    Count(map.layers, layerCount, objectCount);

    Writer writer{format, {}};
    std::string& xml = writer.xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<map version=\"" + std::string(kFormatVersion) + "\" tiledversion=\"" + std::string(kTiledVersion) +
           "\" orientation=\"orthogonal\" renderorder=\"right-down\"" +
           (format == TmxLayerFormat::kZlib ? " compressionlevel=\"" + std::to_string(kCompressionLevel) + "\"" : "") +
           " width=\"" + std::to_string(map.width) +
           "\" height=\"" + std::to_string(map.height) + "\" tilewidth=\"" + std::to_string(map.tileWidth) +
           "\" tileheight=\"" + std::to_string(map.tileHeight) + "\" infinite=\"0\" nextlayerid=\"" +
           std::to_string(layerCount + 1) + "\" nextobjectid=\"" + std::to_string(objectCount + 1) + "\">\n";
    writer.Properties(map.properties, 1);
    xml += " <tileset firstgid=\"" + std::to_string(map.firstGid) + "\" source=\"" + Escaped(map.tilesetSource) +
           "\"/>\n";
    for (const TmxLayer& layer : map.layers) writer.Layer(layer, map, 1);
    xml += "</map>\n";
    return Bytes(xml.begin(), xml.end());
}

TmxMap ReadTmx(std::span<const std::uint8_t> bytes, const std::string& path) { return Reader(path).Map(bytes); }
