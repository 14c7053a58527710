#include "Ravlet/JSONText.h"

#include "Platform/Foundation/Unicode.h"

#include <charconv>
#include <cmath>

namespace zk::Ravlet {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<zk::Value> document()
    {
        std::optional<zk::Value> value = parseValue(0);
        if (!value)
            return std::nullopt;
        skipSpace();
        if (position_ != text_.size())
            return fail("unexpected text after the value");
        return value;
    }
    const std::string& reason() const { return reason_; }

private:
    std::nullopt_t fail(const std::string& what)
    {
        if (reason_.empty())
            reason_ = "JSON text is invalid at offset " + std::to_string(position_) + ": " + what + ".";
        return std::nullopt;
    }
    void skipSpace()
    {
        while (position_ < text_.size() &&
               (text_[position_] == ' ' || text_[position_] == '\t' || text_[position_] == '\n' || text_[position_] == '\r'))
            ++position_;
    }
    bool consume(std::string_view word)
    {
        if (text_.substr(position_, word.size()) != word)
            return false;
        position_ += word.size();
        return true;
    }

    std::optional<zk::Value> parseValue(int depth)
    {
        if (depth > jsonMaximumDepth)
            return fail("nesting is too deep");
        skipSpace();
        if (position_ >= text_.size())
            return fail("a value was expected");
        char c = text_[position_];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"') {
            std::optional<std::string> s = parseString();
            if (!s)
                return std::nullopt;
            return zk::Value(std::move(*s));
        }
        if (consume("true"))
            return zk::Value(true);
        if (consume("false"))
            return zk::Value(false);
        if (consume("null"))
            return zk::Value(nullptr);
        return parseNumber();
    }

    std::optional<zk::Value> parseObject(int depth)
    {
        ++position_;
        ValueDictionary dictionary;
        skipSpace();
        if (consume("}"))
            return zk::Value(std::move(dictionary));
        for (;;) {
            skipSpace();
            if (position_ >= text_.size() || text_[position_] != '"')
                return fail("a key was expected");
            std::optional<std::string> key = parseString();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (!consume(":"))
                return fail("\":\" was expected");
            std::optional<zk::Value> value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            dictionary[*key] = std::move(*value);
            skipSpace();
            if (consume("}"))
                return zk::Value(std::move(dictionary));
            if (!consume(","))
                return fail("\",\" or \"}\" was expected");
        }
    }

    std::optional<zk::Value> parseArray(int depth)
    {
        ++position_;
        ValueArray array;
        skipSpace();
        if (consume("]"))
            return zk::Value(std::move(array));
        for (;;) {
            std::optional<zk::Value> value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
            skipSpace();
            if (consume("]"))
                return zk::Value(std::move(array));
            if (!consume(","))
                return fail("\",\" or \"]\" was expected");
        }
    }

    std::optional<uint32_t> hex4()
    {
        if (position_ + 4 > text_.size())
            return std::nullopt;
        uint32_t v = 0;
        auto [end, ec] = std::from_chars(text_.data() + position_, text_.data() + position_ + 4, v, 16);
        if (ec != std::errc() || end != text_.data() + position_ + 4)
            return std::nullopt;
        position_ += 4;
        return v;
    }

    std::optional<std::string> parseString()
    {
        ++position_;
        std::string out;
        while (position_ < text_.size()) {
            char c = text_[position_++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (position_ >= text_.size())
                break;
            char e = text_[position_++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                std::optional<uint32_t> unit = hex4();
                if (!unit)
                    return fail("a bad \\u escape");
                uint32_t scalar = *unit;
                if (scalar >= 0xD800 && scalar < 0xDC00) {
                    std::optional<uint32_t> low;
                    if (consume("\\u"))
                        low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF)
                        return fail("an unpaired surrogate");
                    scalar = 0x10000 + ((scalar - 0xD800) << 10) + (*low - 0xDC00);
                } else if (scalar >= 0xDC00 && scalar <= 0xDFFF) {
                    return fail("an unpaired surrogate");
                }
                zk::appendUTF8(out, char32_t(scalar));
                break;
            }
            default:
                return fail("a bad escape");
            }
        }
        return fail("an unterminated string");
    }

    std::optional<zk::Value> parseNumber()
    {
        size_t start = position_;
        if (position_ < text_.size() && text_[position_] == '-')
            ++position_;
        bool integral = true;
        auto digits = [&] {
            size_t from = position_;
            while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9')
                ++position_;
            return position_ > from;
        };
        if (!digits())
            return fail("a value was expected");
        if (position_ < text_.size() && text_[position_] == '.') {
            integral = false;
            ++position_;
            if (!digits())
                return fail("a digit was expected");
        }
        if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
            integral = false;
            ++position_;
            if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-'))
                ++position_;
            if (!digits())
                return fail("a digit was expected");
        }
        std::string number(text_.substr(start, position_ - start));
        if (integral) {
            int64_t v = 0;
            auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
            if (ec == std::errc() && end == number.data() + number.size())
                return zk::Value(static_cast<long long>(v));
        }
        double d = std::strtod(number.c_str(), nullptr);
        if (!std::isfinite(d))
            return fail("a number out of range");
        return zk::Value(d);
    }

    std::string_view text_;
    size_t position_ = 0;
    std::string reason_;
};

} // namespace

std::optional<zk::Value> parseJSON(std::string_view text, std::string* failureReason)
{
    Reader reader(text);
    std::optional<zk::Value> value = reader.document();
    if (!value && failureReason)
        *failureReason = reader.reason();
    return value;
}

} // namespace zk::Ravlet
