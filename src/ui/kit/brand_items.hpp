#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/icon_choice.hpp"
#include "ui/kit/picture_item.hpp"

namespace velmora {

// A style given by its raw value ("glow", "black", "white"); an unknown value is refused with a
// warning and the style stays.
class StyledPicture : public velmora::PictureItem {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString style READ styleName WRITE setStyleName NOTIFY styleChanged)

public:
    using PictureItem::PictureItem;

    AppIcon style() const { return style_; }
    QString styleName() const;
    void setStyleName(const QString& name);

signals:
    void styleChanged();

private:
    AppIcon style_ = AppIcon::glow;
};

// The application's mark (MarkDrawing.qml adds the animation of gaze and blink).
class MarkItem : public velmora::StyledPicture {
    Q_OBJECT
    QML_ELEMENT

    // Eye offset in mark units (1/54 of the size): right and down positive.
    Q_PROPERTY(qreal gazeX READ gazeX WRITE setGazeX NOTIFY gazeXChanged)
    Q_PROPERTY(qreal gazeY READ gazeY WRITE setGazeY NOTIFY gazeYChanged)
    // Eye openness: 1 open, 0 shut.
    Q_PROPERTY(qreal blink READ blink WRITE setBlink NOTIFY blinkChanged)

public:
    using StyledPicture::StyledPicture;

    qreal gazeX() const { return gazeX_; }
    qreal gazeY() const { return gazeY_; }
    qreal blink() const { return blink_; }
    void setGazeX(qreal value);
    void setGazeY(qreal value);
    void setBlink(qreal value);

signals:
    void gazeXChanged();
    void gazeYChanged();
    void blinkChanged();

protected:
    void paintPicture(QPainter& painter, qreal size) override;

private:
    qreal gazeX_ = 0;
    qreal gazeY_ = 0;
    qreal blink_ = 1;
};

// The glow picture behind the mark's glow style, alone.
class GlowFieldItem : public velmora::PictureItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(GlowField)

public:
    using PictureItem::PictureItem;

protected:
    void paintPicture(QPainter& painter, qreal size) override;
};

// The application icon's artwork: the mark on its canvas with a soft shadow.
class IconArtItem : public velmora::StyledPicture {
    Q_OBJECT
    QML_NAMED_ELEMENT(IconArt)

public:
    using StyledPicture::StyledPicture;

protected:
    void paintPicture(QPainter& painter, qreal size) override;
};

// The bot service's avatar tile. Hidden from accessibility.
class BotAvatarItem : public velmora::PictureItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BotAvatar)

public:
    using PictureItem::PictureItem;

protected:
    void paintPicture(QPainter& painter, qreal size) override;
};

// The menu-bar glyph in a colour of the caller's (the menu bar tints it).
class MenuBarGlyphItem : public velmora::PictureItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MenuBarGlyph)

    Q_PROPERTY(bool dimmed READ dimmed WRITE setDimmed NOTIFY dimmedChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    using PictureItem::PictureItem;

    bool dimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

signals:
    void dimmedChanged();
    void colorChanged();

protected:
    void paintPicture(QPainter& painter, qreal size) override;

private:
    bool dimmed_ = false;
    QColor color_ = Qt::black;
};

// One still picture of the Siri orb at moment `t`; 1.5 × size wide, the sphere `size` across.
class OrbFrameItem : public velmora::PictureItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(OrbFrame)

    Q_PROPERTY(qreal t READ t WRITE setT NOTIFY tChanged)

public:
    using PictureItem::PictureItem;

    qreal t() const { return t_; }
    void setT(qreal t);

signals:
    void tChanged();

protected:
    void paintPicture(QPainter& painter, qreal size) override;
    qreal extent() const override;

private:
    qreal t_ = 0;
};

// Whether the system's "siri" symbol can be shown: never on this desktop.
class SiriSymbol : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool available READ available CONSTANT)

public:
    using QObject::QObject;
    static constexpr bool available() { return false; }
};

} // namespace velmora
