#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/mark_life.hpp"
#include "ui/kit/mark_schedule.hpp"
#include "ui/kit/wake_timer.hpp"

namespace velmora {

// The eyes of the live mark: they follow the pointer within 220 points, blink and now and then
// glance aside on the MarkLife schedule. Live only while Reduce Motion is off and the window is
// visible; otherwise the eyes rest open, looking ahead, and nothing is scheduled (no wake-ups).
// Becoming live starts a fresh schedule from a fresh seed.
//
// QML binds `reduce` and `windowVisible`, hands over the pointer probe's reports, and draws the
// mark with `gaze` and `openness`; changes come inside animation transactions.
class LiveMarkState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool reduce READ reduce WRITE setReduce NOTIFY reduceChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(QPointF gaze READ gaze NOTIFY gazeChanged)
    Q_PROPERTY(qreal openness READ openness NOTIFY opennessChanged)

public:
    using Seeds = std::function<std::uint64_t()>;

    // On the views' clock and timers (ViewTiming), seeded from the system's random source.
    explicit LiveMarkState(QObject* parent = nullptr);
    // For tests: `schedule` times the life's steps, `hold` the pauses inside an act.
    LiveMarkState(Clock now, std::unique_ptr<WakeTimer> schedule, std::unique_ptr<WakeTimer> hold, Seeds seeds,
                  QObject* parent = nullptr);
    ~LiveMarkState() override;

    qreal size() const { return size_; }
    void setSize(qreal size);
    bool reduce() const { return reduce_; }
    void setReduce(bool reduce);
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool visible);
    bool live() const { return !reduce_ && windowVisible_; }
    // The eye offset in mark units and the eyes' openness drawn now.
    QPointF gaze() const;
    qreal openness() const { return live() ? blink_ : 1; }

    // A pointer report of the probe: the offset from the mark's centre when `present`.
    Q_INVOKABLE void pointer(bool present, QPointF offset);

signals:
    void sizeChanged();
    void reduceChanged();
    void windowVisibleChanged();
    void liveChanged();
    void gazeChanged();
    void opennessChanged();

private:
    // Applies `f` to the state and tells what it changed of what is drawn.
    template <class F>
    void change(F&& f);
    void updateLive(bool before);
    void perform(const MarkAct& act, std::function<void()> done);

    Seeds seeds_;
    std::unique_ptr<MarkSchedule> schedule_;
    std::unique_ptr<WakeTimer> hold_;
    std::optional<MarkLife<>> life_;
    qreal size_ = 28;
    bool reduce_ = false;
    bool windowVisible_ = false;
    std::optional<QPointF> follow_;
    QPointF glance_;
    double blink_ = 1;
};

} // namespace velmora
