#pragma once
// TIFF bytes of diagram images, read and written through libtiff: the form
// in which images that have no file bytes of their own are stored, the
// cached renderings of package members and the lossless recompression of
// TIFF files that documents take in.
//
// Every reader here checks the size a file declares before it takes pixel
// memory, and libtiff's own allocations are capped as well.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

// TIFF compression schemes (the values of the TIFF "Compression" tag).
enum class TIFFCompression : uint16_t { None = 1, LZW = 5, Deflate = 8, PackBits = 32773 };

// Whether the bytes start with a TIFF header (either byte order, classic or
// big TIFF).
bool isTIFFData(const Data& bytes);

// The image as a TIFF file: 8-bit RGBA with premultiplied (associated)
// alpha, so the pixels come back exactly; the resolution says the image's
// scale (72 dots per inch a point). Empty when libtiff fails.
Data tiffRepresentation(const Image& image, TIFFCompression compression);

// Decodes the first image of TIFF bytes; null when they are no TIFF, cannot
// be read, or declare more than `maximumPixels` pixels.
Ref<Image> imageFromTIFF(const Data& bytes, int64_t maximumPixels);

// Smaller TIFF bytes of the same picture, or nothing: tries LZW (not for
// 1-bit images) and then PackBits, and keeps the smallest result that is
// larger than 128 bytes and saves at least a sixteenth of the length. Only a
// complete file holding a single image of at most `maximumPixels` pixels
// and 8 bits per sample, integer samples, from a TIFF, GIF, BMP or ICO
// source qualifies. `extensionHint` is the file-name extension the bytes
// came with; their header decides the format, so a misnamed file is still
// recognised.
std::optional<Data> safelyCompressedTIFF(const Data& bytes, const std::optional<std::string>& extensionHint,
                                         int64_t maximumPixels = 100'000'000);

} // namespace zk
