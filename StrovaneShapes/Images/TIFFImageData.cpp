#include "StrovaneShapes/Images/TIFFImageData.h"

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace zk {

namespace {

// libtiff reads and writes through these callbacks on bytes in memory. A
// stream over `input` only reads; one with `output` writes into it.
struct MemoryStream {
    const uint8_t* input = nullptr;
    size_t inputSize = 0;
    Data* output = nullptr;
    // Writes past this length fail: a candidate that grows beyond what it
    // must beat is given up early.
    uint64_t outputLimit = UINT64_MAX;
    // Set by a refused write; libtiff does not report every failed write
    // back to its caller, so the file is judged by this.
    bool writeFailed = false;
    uint64_t position = 0;

    uint64_t size() const { return output ? output->size() : inputSize; }
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* s = static_cast<MemoryStream*>(handle);
    const uint8_t* data = s->output ? s->output->data() : s->input;
    uint64_t size = s->size();
    if (count <= 0 || s->position >= size)
        return 0;
    uint64_t n = std::min<uint64_t>(uint64_t(count), size - s->position);
    std::memcpy(buffer, data + s->position, size_t(n));
    s->position += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* s = static_cast<MemoryStream*>(handle);
    if (!s->output || count < 0)
        return -1;
    uint64_t end = s->position + uint64_t(count);
    if (end > s->outputLimit) {
        s->writeFailed = true;
        return -1;
    }
    if (end > s->output->size())
        s->output->resize(size_t(end));
    std::memcpy(s->output->data() + s->position, buffer, size_t(count));
    s->position = end;
    return count;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(handle);
    uint64_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->size() : 0;
    uint64_t target = base + offset;
    // Writers may seek past the end and write there; readers may not.
    if (!s->output && target > s->size())
        return toff_t(-1);
    s->position = target;
    return target;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<MemoryStream*>(handle)->size(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

// Malformed files are an expected input: libtiff's messages are dropped.
int quietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The largest single allocation libtiff may make while it reads.
constexpr tmsize_t maximumSingleAllocation = tmsize_t(1) << 30;

struct TIFFCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TIFFHandle = std::unique_ptr<TIFF, TIFFCloser>;

TIFFHandle openTIFF(MemoryStream& stream, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, maximumSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TIFF* tiff = TIFFClientOpenExt("memory", mode, &stream, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                   unmapProc, options);
    TIFFOpenOptionsFree(options);
    return TIFFHandle(tiff);
}

// The bytes of a TIFF file whose tags and scanlines `fill` writes; empty
// when it or libtiff fails, or when the file would exceed `limit` bytes.
Data writtenTIFF(const std::function<bool(TIFF*)>& fill, uint64_t limit = UINT64_MAX)
{
    Data out;
    MemoryStream stream;
    stream.output = &out;
    stream.outputLimit = limit;
    TIFFHandle handle = openTIFF(stream, "w");
    if (!handle || !fill(handle.get()) || !TIFFWriteDirectory(handle.get()))
        return {};
    handle.reset();
    if (stream.writeFailed)
        return {};
    return out;
}

// PNG bytes of straight-alpha RGBA rows, the form in which decoded TIFF
// pixels reach the platform's image type.
Data pngOfRGBA(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        const uint8_t* row = rgba.data() + size_t(y) * width * 4;
        raw.insert(raw.end(), row, row + size_t(width) * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 1) != Z_OK)
        return {};
    packed.resize(packedSize);

    Data png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [](Data& d, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            d.push_back(uint8_t(v >> shift));
    };
    auto chunk = [&](const char* type, const uint8_t* data, size_t size) {
        put32(png, uint32_t(size));
        size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data, data + size);
        put32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
    };
    Data header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    chunk("IHDR", header.data(), header.size());
    chunk("IDAT", packed.data(), packed.size());
    chunk("IEND", nullptr, 0);
    return png;
}

bool hasPrefix(const Data& bytes, std::initializer_list<uint8_t> prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// GIF files may hold several frames; counts image descriptors up to 2, and
// answers 0 for a file that ends before its trailer.
int gifImageCount(const Data& d)
{
    size_t at = 13;
    if (d.size() < at)
        return 0;
    if (d[10] & 0x80)
        at += 3u << ((d[10] & 7) + 1);
    auto skipSubBlocks = [&]() {
        while (at < d.size() && d[at] != 0)
            at += size_t(d[at]) + 1;
        ++at;
    };
    int images = 0;
    while (at < d.size() && images < 2) {
        uint8_t introducer = d[at++];
        if (introducer == 0x3B)
            return images;
        if (introducer == 0x21) {
            ++at; // label
            skipSubBlocks();
        } else if (introducer == 0x2C) {
            if (at + 9 > d.size())
                return 0;
            uint8_t flags = d[at + 8];
            at += 9;
            if (flags & 0x80)
                at += 3u << ((flags & 7) + 1);
            ++at; // LZW minimum code size
            skipSubBlocks();
            ++images;
        } else {
            return 0;
        }
    }
    return images < 2 ? 0 : images;
}

uint32_t littleEndian(const Data& d, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | d[at + size_t(i)];
    return value;
}

// Whether a BMP file holds all the pixels its header declares (for the
// uncompressed kinds; run-length data ends where its own codes say), so
// that a truncated file is not taken as a complete picture.
bool isCompleteBMP(const Data& d)
{
    if (d.size() < 26)
        return false;
    uint64_t offset = littleEndian(d, 10, 4), header = littleEndian(d, 14, 4);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    if (header == 12) {
        width = littleEndian(d, 18, 2);
        height = littleEndian(d, 20, 2);
        bits = littleEndian(d, 24, 2);
    } else if (header >= 40 && d.size() >= 34) {
        width = int32_t(littleEndian(d, 18, 4));
        height = int32_t(littleEndian(d, 22, 4));
        bits = littleEndian(d, 28, 2);
        compression = littleEndian(d, 30, 4);
    } else {
        return false;
    }
    if (width <= 0 || height == 0 || bits == 0 || bits > 32)
        return false;
    if (compression != 0 && compression != 3 && compression != 6)
        return true;
    uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    return offset + stride * uint64_t(height < 0 ? -height : height) <= d.size();
}

// Whether an ICO file holds one image whose data lies inside the file.
bool isCompleteSingleICO(const Data& d)
{
    if (d.size() < 22 || littleEndian(d, 4, 2) != 1)
        return false;
    uint64_t size = littleEndian(d, 14, 4), offset = littleEndian(d, 18, 4);
    return offset + size <= d.size();
}

// One candidate: the source's TIFF rewritten with another compression,
// scanline by scanline, keeping its sample layout and tags of its picture;
// empty when it would exceed `limit` bytes.
Data recompressedTIFF(TIFF* source, uint16_t compression, uint64_t limit)
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(source, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(source, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(source, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(source, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(source, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(source, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(source, TIFFTAG_PHOTOMETRIC, &photometric))
        return {};
    return writtenTIFF([&](TIFF* t) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, planar);
        TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        uint16_t extraCount = 0;
        uint16_t* extra = nullptr;
        if (TIFFGetField(source, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, extraCount, extra);
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (photometric == PHOTOMETRIC_PALETTE && TIFFGetField(source, TIFFTAG_COLORMAP, &red, &green, &blue))
            TIFFSetField(t, TIFFTAG_COLORMAP, red, green, blue);
        float xResolution = 0, yResolution = 0;
        uint16_t unit = RESUNIT_INCH;
        if (TIFFGetField(source, TIFFTAG_XRESOLUTION, &xResolution) && TIFFGetField(source, TIFFTAG_YRESOLUTION, &yResolution)) {
            TIFFGetFieldDefaulted(source, TIFFTAG_RESOLUTIONUNIT, &unit);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, xResolution);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, yResolution);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
        }
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        tmsize_t lineSize = TIFFScanlineSize(source);
        if (lineSize <= 0)
            return false;
        std::vector<uint8_t> line(static_cast<size_t>(lineSize));
        uint16_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        for (uint16_t plane = 0; plane < planes; ++plane)
            for (uint32_t row = 0; row < height; ++row)
                if (TIFFReadScanline(source, line.data(), row, plane) < 0 || TIFFWriteScanline(t, line.data(), row, plane) < 0)
                    return false;
        return true;
    }, limit);
}

// Whether a TIFF source can be recompressed: one image in strips of a
// bounded size, integer samples of 1 to 8 bits in a colour model whose
// scanlines libtiff reads as they are.
bool isRecompressibleTIFF(TIFF* tiff, int64_t maximumPixels)
{
    if (TIFFNumberOfDirectories(tiff) != 1 || TIFFIsTiled(tiff))
        return false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || int64_t(width) * int64_t(height) > maximumPixels)
        return false;
    uint16_t bits = 0, format = SAMPLEFORMAT_UINT, photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    bool plainModel = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                      photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE ||
                      photometric == PHOTOMETRIC_SEPARATED;
    return bits >= 1 && bits <= 8 && format != SAMPLEFORMAT_IEEEFP && plainModel;
}

} // namespace

bool isTIFFData(const Data& bytes)
{
    return hasPrefix(bytes, {'I', 'I', 42, 0}) || hasPrefix(bytes, {'M', 'M', 0, 42}) ||
           hasPrefix(bytes, {'I', 'I', 43, 0}) || hasPrefix(bytes, {'M', 'M', 0, 43});
}

namespace {

Data rgbaTIFF(const Image& image, TIFFCompression compression, uint64_t limit)
{
    uint32_t width = uint32_t(image.pixelWidth()), height = uint32_t(image.pixelHeight());
    return writtenTIFF([&](TIFF* t) {
        uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(compression));
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(72 * image.scale()));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(72 * image.scale()));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        std::vector<uint8_t> line(size_t(width) * 4);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t argb = image.pixel(int(x), int(y));
                uint8_t* p = &line[size_t(x) * 4];
                p[0] = uint8_t(argb >> 16);
                p[1] = uint8_t(argb >> 8);
                p[2] = uint8_t(argb);
                p[3] = uint8_t(argb >> 24);
            }
            if (TIFFWriteScanline(t, line.data(), y, 0) < 0)
                return false;
        }
        return true;
    }, limit);
}

} // namespace

Data tiffRepresentation(const Image& image, TIFFCompression compression)
{
    return rgbaTIFF(image, compression, UINT64_MAX);
}

Ref<Image> imageFromTIFF(const Data& bytes, int64_t maximumPixels)
{
    if (!isTIFFData(bytes))
        return nullptr;
    MemoryStream stream;
    stream.input = bytes.data();
    stream.inputSize = bytes.size();
    TIFFHandle handle = openTIFF(stream, "rm");
    if (!handle)
        return nullptr;
    uint32_t width = 0, height = 0;
    TIFFGetField(handle.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(handle.get(), TIFFTAG_IMAGELENGTH, &height);
    // The declared size is checked before the raster is allocated.
    if (width == 0 || height == 0 || int64_t(width) * int64_t(height) > maximumPixels ||
        int64_t(width) > std::numeric_limits<int>::max() / 4)
        return nullptr;
    std::vector<uint32_t> raster(size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(handle.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return nullptr;
    // libtiff answers premultiplied pixels; PNG carries straight alpha.
    std::vector<uint8_t> rgba(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t v = raster[i];
        uint32_t a = TIFFGetA(v), channel[3] = {TIFFGetR(v), TIFFGetG(v), TIFFGetB(v)};
        for (int c = 0; c < 3; ++c)
            rgba[i * 4 + c] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (channel[c] * 255 + a / 2) / a));
        rgba[i * 4 + 3] = uint8_t(a);
    }
    raster = {};
    return Image::decode(pngOfRGBA(rgba, width, height), maximumPixels);
}

std::optional<Data> safelyCompressedTIFF(const Data& bytes, const std::optional<std::string>& extensionHint,
                                         int64_t maximumPixels)
{
    (void)extensionHint;
    if (bytes.empty())
        return std::nullopt;

    // A TIFF source keeps its own sample layout; GIF, BMP and ICO sources
    // (8 bits a sample at most) are written as 8-bit RGBA.
    bool oneBit = false;
    auto attempt = [&](auto write) -> std::optional<Data> {
        size_t length = bytes.size(), best = length, limit = length - length / 16;
        std::optional<Data> accepted;
        for (TIFFCompression compression : {TIFFCompression::LZW, TIFFCompression::PackBits}) {
            if (compression == TIFFCompression::LZW && oneBit)
                continue;
            Data result = write(compression, std::min(best, limit));
            size_t n = result.size();
            if (!result.empty() && n < best && n > 128 && n < limit) {
                best = n;
                accepted = std::move(result);
            }
        }
        return accepted;
    };

    if (isTIFFData(bytes)) {
        MemoryStream stream;
        stream.input = bytes.data();
        stream.inputSize = bytes.size();
        TIFFHandle source = openTIFF(stream, "rm");
        if (!source || !isRecompressibleTIFF(source.get(), maximumPixels))
            return std::nullopt;
        uint16_t bits = 0;
        TIFFGetFieldDefaulted(source.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        oneBit = bits == 1;
        return attempt([&](TIFFCompression compression, uint64_t limit) {
            TIFFSetDirectory(source.get(), 0);
            return recompressedTIFF(source.get(), uint16_t(compression), limit);
        });
    }

    // Other sources count only when complete and holding one image.
    bool gif = hasPrefix(bytes, {'G', 'I', 'F', '8'}) && gifImageCount(bytes) == 1;
    bool bmp = hasPrefix(bytes, {'B', 'M'}) && isCompleteBMP(bytes);
    bool ico = hasPrefix(bytes, {0, 0, 1, 0}) && isCompleteSingleICO(bytes);
    if (!gif && !bmp && !ico)
        return std::nullopt;
    Ref<Image> image = Image::decode(bytes, maximumPixels);
    if (!image)
        return std::nullopt;
    return attempt([&](TIFFCompression compression, uint64_t limit) { return rgbaTIFF(*image, compression, limit); });
}

} // namespace zk
