/*
 * Lays out and paints a phone page: a wrapped title over four tiles. The layout depends only on
 * the title and the item's width, so a change to either goes through relayout, while the other
 * setters just emit changed, which schedules the repaint. Painting works from the stored layout,
 * either directly or through an offscreen layer when a blur is set.
 */
#include "ui/kit/phone_library.hpp"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include "ui/kit/blur.hpp"
#include "ui/kit/colors.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/symbols.hpp"

namespace velmora {

namespace {

QFont sized(QFont font, double pixels, QFont::Weight weight)
{
    font.setPixelSize(int(std::lround(pixels)));
    font.setWeight(weight);
    return font;
}

} // namespace

std::array<QColor, 3> PhoneLibrary::placeholderColors()
{
    return {Colors::rgb(0x5E5CE6, 0.85), Colors::rgb(0xFF9F0A, 0.85), Colors::rgb(0x30B0C7, 0.85)};
}

QFont PhoneLibrary::titleFont()
{
    return sized(QGuiApplication::font(), 15, QFont::Bold);
}

QFont PhoneLibrary::nameFont()
{
    return sized(QGuiApplication::font(), 8, QFont::DemiBold);
}

QFont PhoneLibrary::symbolFont()
{
    QFont font(Symbols::instance()->family());
    font.setPixelSize(int(std::lround(Symbols::instance()->pixelSize(11))));
    return font;
}

QStringList PhoneLibrary::lines(const QString& text, const QFont& font, double width, int maxLines)
{
    // The whole text is laid out even when only the first lines are returned, because the total
    // count tells whether the last one needs an ellipsis.
    QStringList out;
    if (text.isEmpty() || maxLines <= 0)
        return out;
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside rather than left to overrun the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    const int count = layout.lineCount();
    for (int i = 0; i < std::min(count, maxLines); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (i == maxLines - 1 && count > maxLines) {
            // The last permitted line takes all the remaining text, not just its own wrapped part,
            // so that eliding has something to cut. With four wrapped lines and a limit of two,
            // the second holds lines two to four joined and shortened to the width.
            const QString rest = text.mid(line.textStart()).simplified();
            out << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        } else {
            out << text.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    return out;
}

PhoneLibrary::Layout PhoneLibrary::layout(const QString& title, double width)
{
    Layout l;
    // Clamped at zero so an item narrower than its margins, such as one not yet sized, gets empty
    // rectangles rather than negative ones.
    const double inner = std::max(0.0, width - 2 * side);
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    l.titleLines = lines(title, font, inner, 2);
    double titleWidth = 0;
    for (const QString& line : l.titleLines)
        titleWidth = std::max(titleWidth, metrics.horizontalAdvance(line));
    // Lines are centred in the title's own width, which starts at the leading edge.
    l.title = QRectF(side, top, std::min(inner, titleWidth), metrics.height() * double(l.titleLines.size()));
    // At a width of 146 the inner width is 126 and a column is (126 - 6) / 2 = 60, which puts the
    // columns at x = 10 and x = 76. An empty title has no height, so the grid then starts at 34 +
    // 8 = 42.
    const double column = std::max(0.0, (inner - spacing) / 2);
    const double gridTop = l.title.bottom() + gap;
    for (int i = 0; i < 4; ++i) {
        const int row = i / 2;
        const int col = i % 2;
        l.tiles[std::size_t(i)] =
            QRectF(side + col * (column + spacing), gridTop + row * (tileHeight + spacing), column, tileHeight);
    }
    return l;
}

void PhoneLibrary::paintPage(QPainter& painter, const Layout& layout, const QString& name, const QColor& titleColor)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont font = titleFont();
    // Must be the same font height that layout() used for the title's rectangle, or the lines
    // would drift out of it.
    const double lineHeight = QFontMetricsF(font).height();
    painter.setFont(font);
    painter.setPen(titleColor);
    for (int i = 0; i < layout.titleLines.size(); ++i) {
        const QRectF line(layout.title.left(), layout.title.top() + i * lineHeight, layout.title.width(), lineHeight);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, layout.titleLines.at(i));
    }

    // The Shortcut's tile: its symbol at the top and its name at the bottom, white on its gradient.
    const QRectF tile = layout.tiles[0];
    // The gradient's ends are in the painter's coordinates, so they are taken from the tile
    // itself.
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, Colors::rgb(Tints::shortcut[0]));
    gradient.setColorAt(1, Colors::rgb(Tints::shortcut[1]));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(tile, tileRadius, tileRadius);

    const QRectF content = tile.adjusted(tilePadding, tilePadding, -tilePadding, -tilePadding);
    painter.setPen(Qt::white);
    const QString glyph = Symbols::instance()->glyph(QStringLiteral("waveform"));
    if (!glyph.isEmpty()) {
        painter.setFont(symbolFont());
        painter.drawText(content, Qt::AlignLeft | Qt::AlignTop, glyph);
    }
    // The local variable hides the function of the same name, so the call has to be qualified.
    const QFont nameFont = PhoneLibrary::nameFont();
    const QFontMetricsF nameMetrics(nameFont);
    const QStringList nameLines = lines(name, nameFont, content.width(), 2);
    painter.setFont(nameFont);
    // Starts high enough for the last line to end at the content's bottom edge, whether the name
    // takes one line or two.
    double y = content.bottom() - nameMetrics.height() * double(nameLines.size());
    for (const QString& line : nameLines) {
        painter.drawText(QRectF(content.left(), y, content.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         line);
        y += nameMetrics.height();
    }

    const auto colors = placeholderColors();
    // Drops the white pen used for the text, which would otherwise outline the tiles.
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        painter.setBrush(colors[i]);
        // Tile 0 is the Shortcut's, so colour i belongs to tile i + 1.
        painter.drawRoundedRect(layout.tiles[i + 1], tileRadius, tileRadius);
    }
}

PhoneLibrary::PhoneLibrary(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &PhoneLibrary::changed, this, [this] { update(); });
}

void PhoneLibrary::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    // Emits changed itself, after the new layout is stored.
    relayout();
}

void PhoneLibrary::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    // The name is wrapped while painting and moves no tile, so the layout stays valid.
    emit changed();
}

void PhoneLibrary::setTitleColor(const QColor& color)
{
    if (color == titleColor_)
        return;
    titleColor_ = color;
    emit changed();
}

void PhoneLibrary::setBlur(qreal blur)
{
    if (blur == blur_)
        return;
    blur_ = blur;
    emit changed();
}

void PhoneLibrary::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Height plays no part in the layout, so a change of height alone keeps it.
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

void PhoneLibrary::relayout()
{
    // Stored before the signal so that a binding on shortcutTile reads the new rectangle.
    layout_ = layout(title_, width());
    emit changed();
}

void PhoneLibrary::paint(QPainter* painter)
{
    // Written as a negation so that a negative or NaN radius also draws the page sharp.
    if (!(blur_ > 0)) {
        paintPage(*painter, layout_, name_, titleColor_);
        return;
    }
    // Not opaque: the page's edges blur into the screen behind them.
    Blur::Layer layer(*painter, QRectF(0, 0, width(), height()));
    {
        // The inner scope destroys this painter, ending its work on the layer, before the layer is
        // blurred.
        QPainter p;
        layer.begin(p);
        paintPage(p, layout_, name_, titleColor_);
    }
    layer.blur(blur_);
    layer.drawOnto(*painter);
}

} // namespace velmora
