#include "MicrosoftProject/MPPFilter/CompoundFile/RTFPlainText.h"

#include "Platform/Foundation/VFCharacterSet.h"

#include <cstdint>
#include <vector>

namespace zk {

namespace {

// Deep enough for any note; a bound so that a hostile file cannot make the
// state stack grow without end.
constexpr size_t maximumDepth = 512;

// Windows-1252 at 0x80-0x9F; the rest of the upper half is Latin-1.
constexpr char32_t cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char32_t fromCodePage(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? cp1252High[byte - 0x80] : char32_t(byte);
}

// Destinations whose text is not part of the note.
bool isSkippedDestination(std::string_view word)
{
    static constexpr std::string_view skipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "object", "listtable", "listoverridetable", "rsidtbl", "generator",
        "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "filetbl",
        "revtbl", "fldinst", "footnote", "annotation", "bkmkstart", "bkmkend", "nonshppict", "userprops",
    };
    for (std::string_view name : skipped) {
        if (word == name)
            return true;
    }
    return false;
}

struct GroupState {
    bool skipping = false;
    int charactersPerUnicode = 1;
};

} // namespace

std::optional<std::string> plainTextOfRTF(std::string_view rtf)
{
    if (rtf.substr(0, 5) != "{\\rtf")
        return std::nullopt;
    std::string out;
    std::vector<GroupState> stack;
    GroupState state;
    // Characters still to pass over after a "\u" escape (its fallback).
    int fallbackLeft = 0;
    const auto emit = [&](char32_t c) {
        if (fallbackLeft > 0) {
            --fallbackLeft;
            return;
        }
        if (!state.skipping)
            appendUTF8(out, c);
    };

    size_t i = 0;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            if (stack.size() >= maximumDepth)
                return std::nullopt;
            stack.push_back(state);
            fallbackLeft = 0;
            ++i;
        } else if (c == '}') {
            if (stack.empty())
                break;
            state = stack.back();
            stack.pop_back();
            fallbackLeft = 0;
            ++i;
            if (stack.empty())
                break;
        } else if (c == '\\') {
            ++i;
            if (i >= rtf.size())
                break;
            const char next = rtf[i];
            const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
            if (!letter) {
                ++i;
                switch (next) {
                case '\\': case '{': case '}': emit(char32_t(next)); break;
                case '~': emit(0x00A0); break;
                case '_': emit(0x2011); break;
                case '-': break;
                case '*': state.skipping = true; break;
                case '\'': {
                    const auto hex = [&](size_t at) -> int {
                        if (at >= rtf.size())
                            return -1;
                        const char h = rtf[at];
                        if (h >= '0' && h <= '9') return h - '0';
                        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                        return -1;
                    };
                    const int high = hex(i);
                    const int low = hex(i + 1);
                    if (high >= 0 && low >= 0) {
                        emit(fromCodePage(uint8_t(high * 16 + low)));
                        i += 2;
                    } else if (high >= 0) {
                        ++i;  // a broken escape is dropped with its digit
                    }
                    break;
                }
                case '\n': case '\r': emit('\n'); break;
                default: break;
                }
                continue;
            }
            const size_t wordStart = i;
            while (i < rtf.size() && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
                ++i;
            const std::string_view word = rtf.substr(wordStart, i - wordStart);
            bool hasParameter = false;
            bool negative = false;
            long long parameter = 0;
            if (i < rtf.size() && rtf[i] == '-') {
                negative = true;
                ++i;
            }
            while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9') {
                hasParameter = true;
                if (parameter < 1000000)
                    parameter = parameter * 10 + (rtf[i] - '0');
                ++i;
            }
            if (negative)
                parameter = -parameter;
            if (i < rtf.size() && rtf[i] == ' ')
                ++i;

            if (word == "par" || word == "line" || word == "sect" || word == "page") {
                emit('\n');
            } else if (word == "tab") {
                emit('\t');
            } else if (word == "u" && hasParameter) {
                long long code = parameter < 0 ? parameter + 65536 : parameter;
                if (code < 0 || code > 0xFFFF)
                    code = 0xFFFD;
                emit(char32_t(code));
                fallbackLeft = state.charactersPerUnicode;
            } else if (word == "uc" && hasParameter) {
                state.charactersPerUnicode = parameter < 0 || parameter > 16 ? 1 : int(parameter);
            } else if (word == "emdash") {
                emit(0x2014);
            } else if (word == "endash") {
                emit(0x2013);
            } else if (word == "bullet") {
                emit(0x2022);
            } else if (word == "lquote") {
                emit(0x2018);
            } else if (word == "rquote") {
                emit(0x2019);
            } else if (word == "ldblquote") {
                emit(0x201C);
            } else if (word == "rdblquote") {
                emit(0x201D);
            } else if (isSkippedDestination(word)) {
                state.skipping = true;
            }
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else {
            emit(fromCodePage(uint8_t(c)));
            ++i;
        }
    }
    return out;
}

} // namespace zk
