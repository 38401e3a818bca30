/*
 * Watches the window that holds the item through an event filter and turns its events into reports
 * of visibility and pointer position. itemChange hands each new window to attach, which drops the
 * old one through detach, installs the filter and queues a first report. eventFilter then sends
 * window changes to reportVisible and moves straight to reportAt. Work that must wait for the
 * event loop goes through later, which compares attachment_ with the value at queueing time.
 */
#include "ui/kit/pointer_probe.hpp"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>

namespace velmora {

PointerProbe::PointerProbe(QQuickItem* parent) : QQuickItem(parent)
{
    // Events are read from the window's filter, so the item needs none delivered to itself.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setAcceptTouchEvents(false);
    // Made inside a window, the scene change came before this class was complete.
    if (window())
        attach(window());
}

PointerProbe::~PointerProbe()
{
    detach();
}

void PointerProbe::setTrackPointer(bool on)
{
    if (on == trackPointer_)
        return;
    trackPointer_ = on;
    emit trackPointerChanged();
}

bool PointerProbe::visibleOnScreen(const QWindow& window)
{
    return window.isVisible() && !(window.windowStates() & Qt::WindowMinimized) && window.isExposed();
}

void PointerProbe::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange)
        attach(data.window);
}

// Between two windows windowVisible_ keeps its old value until the queued report compares it with
// the new window.
void PointerProbe::attach(QQuickWindow* window)
{
    // Nothing installed for an earlier window survives.
    detach();
    if (!window) {
        // Out of every window: nothing of it can be seen.
        if (windowVisible_) {
            windowVisible_ = false;
            emit windowVisibleChanged();
        }
        return;
    }
    window_ = window;
    window->installEventFilter(this);
    reportVisible();
}

void PointerProbe::detach()
{
    // The new number makes callbacks already queued drop out. A dropped callback cannot clear
    // visibleQueued_, so it is cleared here, or the next window would never get a report.
    ++attachment_;
    visibleQueued_ = false;
    if (window_)
        window_->removeEventFilter(this);
    window_.clear();
}

template <class F>
void PointerProbe::later(F&& report)
{
    // With this as context, Qt discards the call if the probe is destroyed first.
    QTimer::singleShot(0, this, [this, attachment = attachment_, report = std::forward<F>(report)] {
        if (attachment == attachment_)
            report();
    });
}

void PointerProbe::reportVisible()
{
    // The events of one change (show, expose) make one report.
    if (visibleQueued_)
        return;
    visibleQueued_ = true;
    later([this] {
        // Cleared before the signals, so a change made by a handler can queue another report.
        visibleQueued_ = false;
        if (!window_)
            return;
        const bool visible = visibleOnScreen(*window_);
        if (visible != windowVisible_) {
            windowVisible_ = visible;
            emit windowVisibleChanged();
        }
        emit visibilityReported(visible);
        if (visible)
            reportCurrent();
    });
}

void PointerProbe::reportCurrent()
{
    if (!window_ || !trackPointer_)
        return;
    const QPoint position = window_->mapFromGlobal(QCursor::pos());
    // The far edges are outside: in a window 800 wide, x = 799 is present and x = 800 is away.
    if (QRect(QPoint(), window_->size()).contains(position))
        reportAt(position);
    else
        emit pointer(false, {});
}

void PointerProbe::reportAt(QPointF scenePosition)
{
    // Mapping the centre includes the item's position and transforms. An untransformed 200 by 100
    // item at (50, 20) has its centre at (150, 70), so a pointer at (160, 60) gives (10, -10).
    const QPointF centre = mapToScene(QPointF(width() / 2, height() / 2));
    emit pointer(true, scenePosition - centre);
}

bool PointerProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Expose:
    case QEvent::WindowStateChange:
        reportVisible();
        break;
    case QEvent::MouseMove:
    case QEvent::Enter:
        if (trackPointer_)
            reportAt(static_cast<QSinglePointEvent*>(event)->scenePosition());
        break;
    case QEvent::Leave:
        if (trackPointer_)
            emit pointer(false, {});
        break;
    case QEvent::Wheel:
        // After the scroll has moved the content under a still pointer.
        if (trackPointer_)
            later([this] { reportCurrent(); });
        break;
    default:
        break;
    }
    // False lets the window go on to handle the event itself.
    return false;
}

} // namespace velmora
