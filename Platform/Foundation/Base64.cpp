#include "Platform/Foundation/Base64.h"

namespace zk {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string encode(const uint8_t* p, size_t n)
{
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (n - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Decodes the alphabet characters of `text` (whitespace already removed).
// `padded`: whether the length must be a multiple of four.
std::optional<Data> decode(std::string_view text, bool padded)
{
    size_t n = text.size();
    size_t pad = 0;
    while (pad < n && pad < 2 && text[n - 1 - pad] == '=')
        ++pad;
    size_t symbols = n - pad;
    if (padded && n % 4 != 0)
        return std::nullopt;
    if (!padded && pad != 0 && n % 4 != 0)
        return std::nullopt;
    // One leftover symbol can hold no whole byte.
    if (symbols % 4 == 1)
        return std::nullopt;
    if (pad != 0 && (symbols + pad) % 4 != 0)
        return std::nullopt;

    Data out;
    out.reserve(symbols / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < symbols; ++i) {
        int s = sextet(static_cast<unsigned char>(text[i]));
        if (s < 0)
            return std::nullopt;
        acc = (acc << 6) | uint32_t(s);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // The bits that do not make a whole byte must be zero, so that every
    // text has exactly one decoding.
    if (acc != 0)
        return std::nullopt;
    return out;
}

} // namespace

std::string base64EncodedString(const Data& data) { return encode(data.data(), data.size()); }

std::string base64EncodedString(std::string_view bytes)
{
    return encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::optional<Data> base64DecodedData(std::string_view text) { return decode(text, true); }

std::optional<Data> base64DecodedDataIgnoringWhitespace(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!isSpace(static_cast<unsigned char>(c)))
            compact += c;
    return decode(compact, false);
}

} // namespace zk
