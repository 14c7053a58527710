#pragma once
// A font by description (family, size in points, weight, slant) with its
// metrics. Cheap to copy; the metrics are looked up when asked.

#include <string>
#include <string_view>

namespace zk {

struct FontMetrics {
    double ascent = 0;     // above the baseline
    double descent = 0;    // below the baseline, positive
    double leading = 0;    // extra space between lines
    double capHeight = 0;
    double xHeight = 0;
    // The height of one laid-out line (the layout rounds the font's
    // ascent and descent to whole points).
    double lineHeight = 0;
};

class Font {
public:
    // The system's sans-serif user font.
    static Font userFont(double pointSize);
    static Font boldUserFont(double pointSize);

    Font(std::string family, double pointSize, bool bold = false, bool italic = false);
    // Whether the font database has a family of that name (the text layer
    // otherwise draws with a substitute).
    static bool isFamilyAvailable(std::string_view family);

    const std::string& family() const { return family_; }
    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    Font withSize(double pointSize) const { return Font(family_, pointSize, bold_, italic_); }
    Font withBold(bool bold) const { return Font(family_, pointSize_, bold, italic_); }

    FontMetrics metrics() const;
    // The advance of a single line of UTF-8 text.
    double widthOfString(std::string_view utf8) const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string family_;
    double pointSize_;
    bool bold_;
    bool italic_;
};

} // namespace zk
