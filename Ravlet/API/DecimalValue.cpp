#include "Ravlet/API/DecimalValue.h"

#include <algorithm>
#include <vector>

namespace zk::Ravlet {

namespace {

// Unsigned decimal digit strings, most significant first, no leading zeros
// (zero is "0").

std::string trimmed(std::string s)
{
    size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

int compareDigits(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string addDigits(const std::string& a, const std::string& b)
{
    std::string out;
    int carry = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int d = carry;
        if (i < a.size())
            d += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            d += b[b.size() - 1 - i] - '0';
        out += char('0' + d % 10);
        carry = d / 10;
    }
    std::reverse(out.begin(), out.end());
    return trimmed(out);
}

// a - b for a >= b.
std::string subtractDigits(const std::string& a, const std::string& b)
{
    std::string out;
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = d < 0;
        out += char('0' + (d + 10) % 10);
    }
    std::reverse(out.begin(), out.end());
    return trimmed(out);
}

std::string multiplyDigits(const std::string& a, const std::string& b)
{
    std::vector<int> sum(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            sum[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = sum.size() - 1; k > 0; --k) {
        sum[k - 1] += sum[k] / 10;
        sum[k] %= 10;
    }
    std::string out;
    for (int d : sum)
        out += char('0' + d);
    return trimmed(out);
}

// The quotient of a by b (b not zero), with the remainder dropped.
std::string divideDigits(const std::string& a, const std::string& b)
{
    std::string quotient, remainder = "0";
    for (char digit : a) {
        remainder = trimmed(remainder + digit);
        int q = 0;
        while (compareDigits(remainder, b) >= 0) {
            remainder = subtractDigits(remainder, b);
            ++q;
        }
        quotient += char('0' + q);
    }
    return trimmed(quotient);
}

} // namespace

DecimalValue DecimalValue::notANumber()
{
    DecimalValue d;
    d.nan_ = true;
    return d;
}

DecimalValue DecimalValue::one()
{
    DecimalValue d;
    d.digits_ = "1";
    return d;
}

DecimalValue DecimalValue::maximum()
{
    DecimalValue d;
    d.digits_ = std::string(maximumDigits, '9');
    d.exponent_ = maximumExponent;
    return d;
}

DecimalValue DecimalValue::minimum()
{
    DecimalValue d = maximum();
    d.negative_ = true;
    return d;
}

DecimalValue DecimalValue::fromString(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    int64_t exponent = 0;
    bool sawDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, sawDigit = true)
        digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, sawDigit = true) {
            digits += text[i];
            --exponent;
        }
    if (!sawDigit)
        return notANumber();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == text.size())
            return notANumber();
        int64_t e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            e = std::min<int64_t>(e * 10 + (text[i] - '0'), 1000000); // far beyond any range, no overflow
        exponent += negativeExponent ? -e : e;
    }
    if (i != text.size())
        return notANumber();
    Result r = rounded(negative, trimmed(digits), exponent);
    if (r.outcome == Outcome::overflow)
        return notANumber();
    return r.value;
}

DecimalValue::Result DecimalValue::rounded(bool negative, std::string digits, int64_t exponent)
{
    Outcome outcome = Outcome::exact;
    digits = trimmed(digits);
    auto dropDigits = [&](size_t count) {
        // Halves away from zero: only the first dropped digit decides.
        bool up = count <= digits.size() && digits[digits.size() - count] >= '5';
        bool lost;
        if (count >= digits.size()) {
            lost = digits != "0";
            digits.assign(1, up ? '1' : '0');
        } else {
            lost = digits.find_first_not_of('0', digits.size() - count) != std::string::npos;
            digits.resize(digits.size() - count);
            if (up)
                digits = addDigits(digits, "1");
        }
        exponent += int64_t(count);
        if (lost)
            outcome = Outcome::lossOfPrecision;
    };
    if (digits.size() > maximumDigits)
        dropDigits(digits.size() - maximumDigits);
    if (digits.size() > maximumDigits) // 99...9 rounded up to 100...0
        dropDigits(1);
    if (digits == "0")
        return {DecimalValue(), outcome};
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    while (exponent > maximumExponent && digits.size() < maximumDigits) {
        digits += '0';
        --exponent;
    }
    if (exponent > maximumExponent)
        return {notANumber(), Outcome::overflow};
    if (exponent < minimumExponent) {
        dropDigits(size_t(minimumExponent - exponent));
        if (digits == "0")
            return {DecimalValue(), Outcome::underflow};
        while (digits.size() > 1 && digits.back() == '0') {
            digits.pop_back();
            ++exponent;
        }
    }
    DecimalValue d;
    d.negative_ = negative;
    d.digits_ = digits;
    d.exponent_ = int(exponent);
    return {d, outcome};
}

std::string DecimalValue::description() const
{
    if (nan_)
        return "NaN";
    std::string text;
    if (exponent_ >= 0) {
        text = digits_ + (digits_ == "0" ? "" : std::string(size_t(exponent_), '0'));
    } else {
        size_t fraction = size_t(-exponent_);
        std::string padded = digits_.size() <= fraction ? std::string(fraction + 1 - digits_.size(), '0') + digits_ : digits_;
        text = padded.substr(0, padded.size() - fraction) + "." + padded.substr(padded.size() - fraction);
    }
    if (negative_ && !isZero())
        text.insert(text.begin(), '-');
    return text;
}

DecimalValue::Result DecimalValue::adding(const DecimalValue& other) const
{
    if (nan_ || other.nan_)
        return {notANumber(), Outcome::exact};
    // Exact sum at the smaller exponent, then rounded: at most 38 + 255 digits.
    int e = std::min(exponent_, other.exponent_);
    std::string a = trimmed(digits_ + std::string(size_t(exponent_ - e), '0'));
    std::string b = trimmed(other.digits_ + std::string(size_t(other.exponent_ - e), '0'));
    if (negative_ == other.negative_)
        return rounded(negative_, addDigits(a, b), e);
    int c = compareDigits(a, b);
    if (c == 0)
        return {DecimalValue(), Outcome::exact};
    return c > 0 ? rounded(negative_, subtractDigits(a, b), e) : rounded(other.negative_, subtractDigits(b, a), e);
}

DecimalValue::Result DecimalValue::subtracting(const DecimalValue& other) const
{
    DecimalValue negated = other;
    negated.negative_ = !other.negative_;
    return adding(negated);
}

DecimalValue::Result DecimalValue::multiplyingBy(const DecimalValue& other) const
{
    if (nan_ || other.nan_)
        return {notANumber(), Outcome::exact};
    return rounded(negative_ != other.negative_, multiplyDigits(digits_, other.digits_),
                   int64_t(exponent_) + other.exponent_);
}

DecimalValue::Result DecimalValue::dividingBy(const DecimalValue& other) const
{
    if (nan_ || other.nan_)
        return {notANumber(), Outcome::exact};
    if (other.isZero())
        return {notANumber(), Outcome::divideByZero};
    if (isZero())
        return {DecimalValue(), Outcome::exact};
    // Enough quotient digits for 38 significant ones plus the rounding digit.
    int64_t shift = int64_t(maximumDigits) + 2 + int64_t(other.digits_.size()) - int64_t(digits_.size());
    shift = std::max<int64_t>(shift, 0);
    std::string numerator = digits_ + std::string(size_t(shift), '0');
    std::string quotient = divideDigits(numerator, other.digits_);
    Result r = rounded(negative_ != other.negative_, quotient, int64_t(exponent_) - other.exponent_ - shift);
    // The dropped remainder is a loss of precision too.
    if (r.outcome == Outcome::exact && multiplyDigits(quotient, other.digits_) != numerator)
        r.outcome = Outcome::lossOfPrecision;
    return r;
}

int DecimalValue::compare(const DecimalValue& other) const
{
    if (nan_ || other.nan_)
        return nan_ == other.nan_ ? 0 : (nan_ ? -1 : 1);
    bool negA = negative_ && !isZero(), negB = other.negative_ && !other.isZero();
    if (negA != negB)
        return negA ? -1 : 1;
    int e = std::min(exponent_, other.exponent_);
    int c = compareDigits(trimmed(digits_ + std::string(size_t(exponent_ - e), '0')),
                          trimmed(other.digits_ + std::string(size_t(other.exponent_ - e), '0')));
    return negA ? -c : c;
}

} // namespace zk::Ravlet
