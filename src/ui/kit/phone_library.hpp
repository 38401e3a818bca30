#pragma once

#include <array>

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace velmora {

// The phone's page of Shortcuts as the allow scene shows it: a bold title over a grid of two
// columns, the Shortcut's own tile (its waveform and name on the Shortcut gradient) first, then
// three tiles of fixed colours. It is painted, so the whole page can be blurred behind an alert
// on every renderer (shader effects draw nothing on the software one).
class PhoneLibrary : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // The page's title, the Shortcut's name: shown as given.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor NOTIFY changed)
    // The blur's radius; 0 draws the page sharp.
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)
    // Where the Shortcut's tile lies in the item.
    Q_PROPERTY(QRectF shortcutTile READ shortcutTile NOTIFY changed)

public:
    // The page's measures in the item: 34 above the title, 10 on either side, 8 between title and
    // grid, 6 between the tiles, tiles at least 54 high.
    static constexpr double top = 34;
    static constexpr double side = 10;
    static constexpr double gap = 8;
    static constexpr double spacing = 6;
    static constexpr double tileHeight = 54;
    static constexpr double tileRadius = 9;
    static constexpr double tilePadding = 7;

    // The three tiles after the Shortcut's, in order, at their opacity.
    static std::array<QColor, 3> placeholderColors();

    struct Layout {
        QRectF title;            // the title's lines
        QStringList titleLines;  // at most two, the second cut with an ellipsis if need be
        std::array<QRectF, 4> tiles;
    };
    // Where everything lies on a page `width` wide.
    static Layout layout(const QString& title, double width);
    // The page, sharp, at its place in a `width`-wide item.
    static void paintPage(QPainter& painter, const Layout& layout, const QString& name, const QColor& titleColor);

    // The fonts: the title's, the tile's name's and its symbol's.
    static QFont titleFont();
    static QFont nameFont();
    static QFont symbolFont();
    // At most `maxLines` lines of `text` wrapped within `width`, the last cut with an ellipsis if the
    // text goes on.
    static QStringList lines(const QString& text, const QFont& font, double width, int maxLines);

    explicit PhoneLibrary(QQuickItem* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const QString& name() const { return name_; }
    void setName(const QString& name);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);
    qreal blur() const { return blur_; }
    void setBlur(qreal blur);
    QRectF shortcutTile() const { return layout_.tiles[0]; }

    void paint(QPainter* painter) override;

signals:
    void changed();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void relayout();

    QString title_;
    QString name_;
    QColor titleColor_ = Qt::black;
    qreal blur_ = 0;
    Layout layout_;
};

} // namespace velmora
