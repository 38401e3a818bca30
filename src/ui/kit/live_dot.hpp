#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/palette.hpp"

namespace velmora {

// The live status dot: green while live, else red when failed, else orange. It pulses only while
// live, with motion allowed, in a window that can be seen.
namespace LiveDots {

enum class Tone { green, red, orange };

Tone tone(bool live, bool failed);
QColor color(Tone tone, const Palette& palette);
bool pulses(bool live, bool reduceMotion, bool windowVisible);

} // namespace LiveDots

// LiveDots for QML, following the appearance:
// LiveDotRules { live: …; failed: …; reduce: Motion.reduce; windowVisible: probe.windowVisible }.
class LiveDotRules : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY changed)
    Q_PROPERTY(bool failed READ failed WRITE setFailed NOTIFY changed)
    Q_PROPERTY(bool reduce READ reduce WRITE setReduce NOTIFY changed)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(bool pulse READ pulse NOTIFY changed)

public:
    explicit LiveDotRules(QObject* parent = nullptr);

    bool live() const { return live_; }
    void setLive(bool on) { set(live_, on); }
    bool failed() const { return failed_; }
    void setFailed(bool on) { set(failed_, on); }
    bool reduce() const { return reduce_; }
    void setReduce(bool on) { set(reduce_, on); }
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool on) { set(windowVisible_, on); }
    QColor color() const;
    bool pulse() const { return LiveDots::pulses(live_, reduce_, windowVisible_); }

signals:
    void changed();

private:
    void set(bool& field, bool value);

    bool live_ = false;
    bool failed_ = false;
    bool reduce_ = false;
    bool windowVisible_ = false;
};

} // namespace velmora
