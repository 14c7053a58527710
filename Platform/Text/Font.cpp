#include "Platform/Text/Font.h"

#include "Platform/Graphics/GuiEnvironment.h"
#include "Platform/Text/FontQt.h"
#include "Platform/Foundation/Unicode.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace zk {

namespace {
// DejaVu Sans ships with the program's dependencies; naming it keeps layout
// the same wherever it runs.
constexpr const char* userFontFamily = "DejaVu Sans";
}

QPaintDevice* pointMetricsDevice()
{
    ensureGuiEnvironment();
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image->setDotsPerMeterX(2835);  // 72 dots per inch
        image->setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QFont toQtFont(const Font& font)
{
    QFont result(QString::fromStdString(font.family()));
    result.setPointSizeF(font.pointSize());
    result.setBold(font.isBold());
    result.setItalic(font.isItalic());
    // Unhinted outlines keep advances independent of the backing scale.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

Font Font::userFont(double pointSize) { return Font(userFontFamily, pointSize); }
Font Font::boldUserFont(double pointSize) { return Font(userFontFamily, pointSize, true); }

Font::Font(std::string family, double pointSize, bool bold, bool italic)
    : family_(std::move(family)), pointSize_(pointSize > 0 ? pointSize : 12), bold_(bold), italic_(italic)
{
}

bool Font::isFamilyAvailable(std::string_view family)
{
    ensureGuiEnvironment();
    // The installed families, read once: asking the database name by name
    // searches the font configuration each time.
    static const QStringList families = QFontDatabase::families();
    return families.contains(QString::fromUtf8(family.data(), qsizetype(family.size())), Qt::CaseInsensitive);
}

FontMetrics Font::metrics() const
{
    QFont qtFont = toQtFont(*this);
    QFontMetricsF m(qtFont, pointMetricsDevice());
    QTextLayout layout(QStringLiteral("M"), qtFont, pointMetricsDevice());
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    double lineHeight = line.height();
    layout.endLayout();
    return {m.ascent(), m.descent(), m.leading(), m.capHeight(), m.xHeight(), lineHeight};
}

double Font::widthOfString(std::string_view utf8) const
{
    QFontMetricsF m(toQtFont(*this), pointMetricsDevice());
    return m.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

} // namespace zk
