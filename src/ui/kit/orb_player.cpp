/*
 * Shows the orb in a Qt Quick scene, either as one still picture or as a playing loop. Changes of
 * property, window or display scale lead to reload, which chooses between the two and hands any
 * loop to playback_ through setFrames. The playback's callback puts the current picture in
 * picture_ and asks for a repaint, and updatePaintNode then turns it into a texture. When a loop
 * is not rendered yet, the still picture stands in until loopReady picks the loop up.
 */
#include "ui/kit/orb_player.hpp"

#include <cmath>

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include "ui/kit/orb_frame.hpp"

namespace velmora {

namespace {

// The picture on screen and the texture made from it (the node owns neither, so it is kept here).
class PictureNode : public QSGNode {
public:
    explicit PictureNode(QQuickWindow& window) : image_(window.createImageNode())
    {
        image_->setFiltering(QSGTexture::Linear);
        appendChildNode(image_);
    }
    ~PictureNode() override { delete texture_; }

    void show(QQuickWindow& window, const QImage& picture, const QRectF& rect)
    {
        // Copies of a QImage share one cache key, so a repaint that only moves the item does not
        // upload the picture again.
        if (picture.cacheKey() != shown_) {
            QSGTexture* texture = window.createTextureFromImage(picture);
            // The node gets the new texture before the old one is deleted, so it never points at a
            // freed one.
            image_->setTexture(texture);
            delete texture_;
            texture_ = texture;
            shown_ = picture.cacheKey();
        }
        image_->setRect(rect);
    }

private:
    QSGImageNode* image_;
    QSGTexture* texture_ = nullptr;
    qint64 shown_ = 0;
};

} // namespace

OrbPlayer::OrbPlayer(QQuickItem* parent)
    : QQuickItem(parent),
      playback_(&uptimeSeconds, WakeTimer::make(), [this](int i) {
          // The copy shares its pixels with the loop, so a step costs no image copy.
          if (frames_ && i >= 0 && std::size_t(i) < frames_->size())
              picture_ = (*frames_)[std::size_t(i)];
          emit frameChanged();
          update();
      })
{
    // Without this flag Qt Quick never calls updatePaintNode.
    setFlag(ItemHasContents);
    connect(OrbLoops::shared(), &OrbLoops::ready, this, &OrbPlayer::loopReady);
}

OrbPlayer::~OrbPlayer() = default;

void OrbPlayer::setSize(qreal size)
{
    if (size_ == size)
        return;
    size_ = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    // Zero means no load has fixed the drawn size yet. Afterwards a new size changes only the
    // implicit size.
    if (drawnSize_ == 0)
        reload();
}

void OrbPlayer::setStill(bool still)
{
    if (still_ == still)
        return;
    still_ = still;
    emit stillChanged();
    reload();
}

void OrbPlayer::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    emit shownChanged();
    syncPlaying();
}

void OrbPlayer::componentComplete()
{
    QQuickItem::componentComplete();
    // Loads asked for while QML was still assigning properties returned early; this one sees their
    // final values.
    reload();
}

void OrbPlayer::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        reload();
    } else if (change == ItemDevicePixelRatioHasChanged) {
        // A change that leaves the scale as it was loads nothing.
        if (window() && window()->effectiveDevicePixelRatio() != scale_)
            reload();
    }
}

void OrbPlayer::reload()
{
    if (!window() || !isComponentComplete())
        return;
    if (drawnSize_ == 0)
        drawnSize_ = size_;
    if (!(drawnSize_ > 0))
        return;
    scale_ = window()->effectiveDevicePixelRatio();
    key_ = Orb::loopKey(drawnSize_, scale_);
    if (still_) {
        setFrames(nullptr, 0);
        showStill();
        return;
    }
    if (auto frames = OrbLoops::shared()->loop(drawnSize_, scale_)) {
        setFrames(std::move(frames), 0);
        return;
    }
    // Until the worker is done the still picture stands in; the loop then goes on from it.
    setFrames(nullptr, 0);
    showStill();
}

void OrbPlayer::loopReady(const QString& key)
{
    // Every player hears about every key of the shared loops, so those for another size or scale
    // are dropped here.
    if (key != key_ || still_ || frames_ || !window())
        return;
    auto frames = OrbLoops::shared()->loop(drawnSize_, scale_);
    if (!frames)
        return;
    // Continues from the moment the still picture shows: 5 / 24 of 288 pictures is number 60. The
    // share is taken of the actual count, as a loop may lack some pictures.
    const int from = int(std::lround(Orb::stillTime / Orb::period * double(frames->size())));
    setFrames(std::move(frames), from);
}

void OrbPlayer::showStill()
{
    // Drawn anew on each load, here: one picture takes a few milliseconds.
    picture_ = Orb::renderFrame(drawnSize_, Orb::stillTime, Orb::renderScale(drawnSize_, scale_));
    update();
}

void OrbPlayer::setFrames(std::shared_ptr<const OrbLoops::Frames> frames, int from)
{
    const bool was = looping();
    frames_ = std::move(frames);
    // An empty loop is handled like none, since there is no picture to start on.
    if (frames_ && !frames_->empty())
        playback_.start(int(frames_->size()), from);
    else
        playback_.clear();
    if (looping() != was)
        emit loopingChanged();
    // Comes last because having pictures is one of the conditions for playing.
    syncPlaying();
}

void OrbPlayer::syncPlaying()
{
    playback_.setPlaying(shown_ && window() && frames_ && !frames_->empty());
}

QSGNode* OrbPlayer::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    // Qt runs this while the main thread is blocked, so the members can be read without a lock.
    // Returning null after deleting the node takes the orb off the scene.
    if (picture_.isNull() || !window()) {
        delete node;
        return nullptr;
    }
    auto* picture = static_cast<PictureNode*>(node);
    if (!picture)
        picture = new PictureNode(*window());
    // The picture spreads a quarter of the size beyond each edge.
    const qreal side = drawnSize_ * Orb::pictureRatio;
    // Centred on the item's real size, which may differ from the drawn one. In a 28-wide item with
    // a drawn size of 28 the picture is 42 wide and starts at −7.
    const QPointF centre(width() / 2, height() / 2);
    picture->show(*window(), picture_, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
    return picture;
}

} // namespace velmora
