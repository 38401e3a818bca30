#pragma once

#include <optional>
#include <string_view>

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/badge_style.hpp"

namespace velmora {

// The colours and symbols of the status tones (badges, status dots, callouts).
namespace Tones {

// A badge's foreground: its own green and orange for success and warning, the theme's red,
// secondary label and accent for danger, neutral and info.
QColor badgeFg(BadgeStyle style, bool dark);
// A badge's capsule: its foreground at 0.12.
QColor badgeFill(BadgeStyle style, bool dark);
// A callout's tint: the theme's orange for warning (not the badge's), else the badge foreground.
QColor calloutTone(BadgeStyle style, bool dark);
// A callout's background: its tint at 0.1.
QColor calloutFill(BadgeStyle style, bool dark);
// A callout's symbol: its own for danger and info, the warning triangle for every other tone.
std::string_view calloutSymbol(BadgeStyle style);
// A status dot: the tertiary label colour while undecided, green when good, orange when not.
QColor statusDot(std::optional<bool> ok, bool dark);

} // namespace Tones

// The tone of one badge or callout for QML, following the appearance: ToneRules { style: … }.
class ToneRules : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int style READ style WRITE setStyle NOTIFY changed)
    Q_PROPERTY(QColor fg READ fg NOTIFY changed)
    Q_PROPERTY(QColor badgeFill READ badgeFill NOTIFY changed)
    Q_PROPERTY(QColor calloutTone READ calloutTone NOTIFY changed)
    Q_PROPERTY(QColor calloutFill READ calloutFill NOTIFY changed)
    Q_PROPERTY(QString calloutSymbol READ calloutSymbol NOTIFY changed)

public:
    explicit ToneRules(QObject* parent = nullptr);

    int style() const { return style_; }
    void setStyle(int style);
    QColor fg() const;
    QColor badgeFill() const;
    QColor calloutTone() const;
    QColor calloutFill() const;
    QString calloutSymbol() const;

signals:
    void changed();

private:
    int style_;
};

// A status dot's colour for QML, following the appearance: DotRules { ok: Verdict.Yes }.
class DotRules : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int ok READ ok WRITE setOk NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)

public:
    explicit DotRules(QObject* parent = nullptr);

    int ok() const { return ok_; }
    void setOk(int ok);
    QColor color() const;

signals:
    void changed();

private:
    int ok_;
};

} // namespace velmora
