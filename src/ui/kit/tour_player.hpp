#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/motion_curve.hpp"
#include "ui/kit/step_tour.hpp"
#include "ui/kit/wake_timer.hpp"

namespace velmora {

// What a guide view holds for its whole life: a StepTour on the uptime clock, why it is paused,
// the direction of the latest step, and the auto-advance loop.
//
// The view sets `count` (read once, when the player is complete) and binds `autoAdvance` (the
// opposite of Reduce Motion), `hovering` (the pointer rests on the stage), `hidden` (the stage
// cannot be seen) and `running` (the view is shown: the loop waits only then). The player pauses
// while hovering or hidden and resumes with the time that was left. Automatic advances happen
// inside a transaction of `advanceCurve`; manual steps (next, previous, go) happen in the
// caller's transaction. `generation` changes with every manual step, change of autoAdvance,
// pause and resume, never with an automatic advance.
class TourPlayer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY forwardChanged)
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)
    Q_PROPERTY(bool autoAdvance READ autoAdvance WRITE setAuto NOTIFY autoAdvanceChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY tourChanged)
    Q_PROPERTY(velmora::MotionCurve advanceCurve READ advanceCurve WRITE setAdvanceCurve NOTIFY advanceCurveChanged)

public:
    // For QML: a tour of `count` steps on the uptime clock, made when the object is complete.
    explicit TourPlayer(QObject* parent = nullptr);
    // For C++: complete at once, on the given clock and timer.
    TourPlayer(int count, bool autoAdvance, Clock now, std::unique_ptr<WakeTimer> timer, QObject* parent = nullptr);
    ~TourPlayer() override;

    const StepTour& tour() const { return tour_; }
    int count() const { return complete_ ? tour_.count : requestedCount_; }
    // Fixed once the player is complete: a guide has as many steps as it has captions.
    void setCount(int count);
    int index() const { return tour_.index; }
    bool forward() const { return forward_; }
    int generation() const { return generation_; }
    bool autoAdvance() const { return complete_ ? tour_.autoAdvance : requestedAuto_; }
    void setAuto(bool on);
    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool running() const { return running_; }
    void setRunning(bool running);
    bool paused() const { return tour_.left.has_value(); }
    const MotionCurve& advanceCurve() const { return advanceCurve_; }
    void setAdvanceCurve(const MotionCurve& curve);

    Q_INVOKABLE void go(int to);
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void countChanged();
    void indexChanged();
    void forwardChanged();
    void generationChanged();
    void autoAdvanceChanged();
    void hoveringChanged();
    void hiddenChanged();
    void runningChanged();
    void advanceCurveChanged();
    // Any field of the tour changed (the schedule, or the step).
    void tourChanged();

private:
    void start(int count, bool autoAdvance);
    // Applies `change` to the tour and tells what changed.
    template <class F>
    void change(F&& f);
    void setForward(bool forward);
    void bump();
    void syncPause();
    // The auto-advance loop: waits for `due` while running; restarted with every generation.
    void restartLoop();
    void wake();

    Clock now_;
    std::unique_ptr<WakeTimer> timer_;
    StepTour tour_;
    bool complete_ = false;
    int requestedCount_ = 1;
    bool requestedAuto_ = false;
    bool forward_ = true;
    int generation_ = 0;
    bool hovering_ = false;
    bool hidden_ = false;
    bool running_ = false;
    MotionCurve advanceCurve_;
};

} // namespace velmora
