#include "Platform/Service/ServiceOutputDecoder.h"

#include "Platform/Foundation/Unicode.h"

namespace zk {

namespace {

// The length of the sequence a lead byte starts; 0 for a byte that cannot
// start one.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::string ServiceOutputDecoder::decode(std::string_view chunk)
{
    std::string bytes = pending_ + std::string(chunk);
    pending_.clear();
    // Keep an incomplete sequence at the end for the next chunk.
    size_t keep = 0;
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        unsigned char byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        size_t length = sequenceLength(byte);
        if (length > back)
            keep = back;
        break;
    }
    pending_ = bytes.substr(bytes.size() - keep);
    bytes.resize(bytes.size() - keep);
    if (isValidUTF8(bytes))
        return bytes;
    std::string text;
    for (size_t i = 0; i < bytes.size();)
        appendUTF8(text, decodeUTF8(bytes, i));
    return text;
}

std::string ServiceOutputDecoder::finish()
{
    std::string rest;
    for (size_t i = 0; i < pending_.size();)
        appendUTF8(rest, decodeUTF8(pending_, i));
    pending_.clear();
    return rest;
}

} // namespace zk
