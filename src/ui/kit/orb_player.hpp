#pragma once

#include <memory>

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/orb_loops.hpp"
#include "ui/kit/orb_playback.hpp"

namespace velmora {

// Plays the orb's loop of pictures (SiriOrb.qml places it): a 1.5 × size picture centred on the
// size × size item, not clipped. The loop renders on a worker the first time a size and display
// scale are shown; until it is ready, and always when `still`, the picture of t = 5 shows. It
// plays only while `shown`, holding its picture meanwhile, and loads again only when the display
// scale changes. It takes no input.
class OrbPlayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    // The sphere's diameter; the one it had when first shown in a window stays.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // One still picture instead of the loop (Reduce Motion).
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    // Whether the orb can be seen: its window shown, not minimised and exposed, the item visible.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // A loop is loaded (not the still picture), and the picture of it showing (-1 without).
    Q_PROPERTY(bool looping READ looping NOTIFY loopingChanged)
    Q_PROPERTY(int frame READ frame NOTIFY frameChanged)

public:
    explicit OrbPlayer(QQuickItem* parent = nullptr);
    ~OrbPlayer() override;

    qreal size() const { return size_; }
    void setSize(qreal size);
    bool still() const { return still_; }
    void setStill(bool still);
    bool shown() const { return shown_; }
    void setShown(bool shown);
    bool looping() const { return frames_ != nullptr; }
    int frame() const { return playback_.frame(); }

signals:
    void sizeChanged();
    void stillChanged();
    void shownChanged();
    void loopingChanged();
    void frameChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override;

private:
    void reload();
    void loopReady(const QString& key);
    void showStill();
    void setFrames(std::shared_ptr<const OrbLoops::Frames> frames, int from);
    void syncPlaying();

    qreal size_ = 0;
    qreal drawnSize_ = 0;  // fixed on the first load
    bool still_ = false;
    bool shown_ = false;
    qreal scale_ = 0;  // the display scale the pictures were loaded for
    QString key_;
    QImage picture_;  // what shows now
    std::shared_ptr<const OrbLoops::Frames> frames_;
    OrbPlayback playback_;
};

} // namespace velmora
