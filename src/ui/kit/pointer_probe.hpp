#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace velmora {

// An invisible item placed behind a view to learn where the pointer is relative to the item's
// centre, anywhere over the window, and whether the window can be seen at all. It takes no
// input: clicks and hover reach the items around it as if it were not there.
//
// Visibility: shown, not minimised and exposed (the nearest this desktop comes to "not covered").
// It is reported on entering a window and whenever the window is shown, hidden, minimised,
// restored or exposed; each report that finds the window visible is followed by a pointer report.
// Pointer (only with `trackPointer`): every move over the window, entering it, leaving it (away),
// and after a scroll in it; offsets are in scene units, x to the right, y downwards.
class PointerProbe : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool trackPointer READ trackPointer WRITE setTrackPointer NOTIFY trackPointerChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible NOTIFY windowVisibleChanged)

public:
    explicit PointerProbe(QQuickItem* parent = nullptr);
    ~PointerProbe() override;

    bool trackPointer() const { return trackPointer_; }
    void setTrackPointer(bool on);
    // False until the first report from a window, and out of every window.
    bool windowVisible() const { return windowVisible_; }

    // Whether `window` can be seen: shown, not minimised, exposed.
    static bool visibleOnScreen(const QWindow& window);

signals:
    void trackPointerChanged();
    void windowVisibleChanged();
    // Every visibility report, changed or not.
    void visibilityReported(bool visible);
    // A pointer report: the offset from the centre when `present`, else the pointer is away.
    void pointer(bool present, QPointF offset);

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QQuickWindow* window);
    void detach();
    // Runs `report` on a later turn of the event loop, unless the probe has left that window.
    template <class F>
    void later(F&& report);
    void reportVisible();
    void reportCurrent();
    void reportAt(QPointF scenePosition);

    bool trackPointer_ = false;
    bool windowVisible_ = false;
    QPointer<QQuickWindow> window_;
    // Counts attachments, so that a queued report from a window left since is dropped.
    quint64 attachment_ = 0;
    bool visibleQueued_ = false;
};

} // namespace velmora
