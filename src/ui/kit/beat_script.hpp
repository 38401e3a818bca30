#pragma once

#include <memory>

#include <QList>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/motion_curve.hpp"

namespace velmora {

class BeatRunner;

// One step of a scene's script: after `delay` seconds, `run` is emitted inside an animation
// transaction of `curve`, so every change its handler makes animates with that curve.
class Beat : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Seconds after the previous beat's action ran (after the start for the first).
    Q_PROPERTY(double delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(velmora::MotionCurve curve READ curve WRITE setCurve NOTIFY curveChanged)

public:
    explicit Beat(QObject* parent = nullptr);

    double delay() const { return delay_; }
    void setDelay(double delay);
    const MotionCurve& curve() const { return curve_; }
    void setCurve(const MotionCurve& curve);

signals:
    void delayChanged();
    void curveChanged();
    // The beat's action: the handler sets the scene's state.
    void run();

private:
    double delay_ = 0;
    MotionCurve curve_;
};

// A scene's script, played once when the scene is made:
//   BeatScript { play: root.play; Beat { delay: 0.4; curve: Motion.easeInOut(0.8); onRun: … } }
// With `play` false every beat runs at once, without animation, so the first frame is the last.
// The script holds its timer while it cannot be seen (it, or an item around it, is invisible) and
// stops for good when it is destroyed with its scene. Changing `play` or the beats afterwards
// changes nothing: a new showing makes a new scene.
class BeatScript : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("DefaultProperty", "beats")

    Q_PROPERTY(bool play READ play WRITE setPlay NOTIFY playChanged)
    Q_PROPERTY(QQmlListProperty<velmora::Beat> beats READ beats)
    // How many beats have run.
    Q_PROPERTY(int applied READ applied NOTIFY progressed)
    // A wake-up is pending (never while the script cannot be seen).
    Q_PROPERTY(bool waiting READ waiting NOTIFY progressed)

public:
    explicit BeatScript(QQuickItem* parent = nullptr);
    ~BeatScript() override;

    bool play() const { return play_; }
    void setPlay(bool play);
    QQmlListProperty<Beat> beats();
    const QList<Beat*>& beatList() const { return beats_; }
    int applied() const;
    bool waiting() const;

signals:
    void playChanged();
    void progressed();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void apply(int index, bool animate);

    bool play_ = true;
    QList<Beat*> beats_;
    std::unique_ptr<BeatRunner> runner_;
};

} // namespace velmora
