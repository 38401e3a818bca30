#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/motion_curve.hpp"

class QQmlEngine;
class QJSEngine;

namespace velmora {

class DesktopMotion;

// The interface's animations: the standard curves, Reduce Motion, and the animation transaction
// that stands in for SwiftUI's withAnimation.
//
// withAnimation(curve, change) runs `change` with `tx` set to `curve`; a Behavior that reads `tx`
// (TxAnimation in the kit) animates every property that changes meanwhile, directly or through
// bindings, with that curve. Outside a transaction `tx` animates nothing, so changes are instant.
//
// Reduce Motion: VELMORA_REDUCE_MOTION=1, else the desktop's "enable-animations" once
// followDesktop() has been called, unless set (by a test or a tool).
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool reduce READ reduce WRITE setReduce NOTIFY reduceChanged)
    Q_PROPERTY(velmora::MotionCurve tx READ tx NOTIFY txChanged)
    Q_PROPERTY(velmora::MotionCurve snappy READ snappy CONSTANT)

public:
    // Not default-constructible: Qt 6.4 would make the QML singleton with the default
    // constructor instead of create().
    explicit Motion(QObject* parent);
    ~Motion() override;
    static Motion* instance();
    static Motion* create(QQmlEngine*, QJSEngine*);

    bool reduce() const;
    void setReduce(bool reduce);
    // Back to the environment's and the desktop's setting.
    void clearReduce();
    // Starts following the desktop's animation setting (the app does; tests never do).
    void followDesktop();

    const MotionCurve& tx() const { return tx_; }
    // The standard spring: response 0.24 s, damping 0.85.
    MotionCurve snappy() const;

    Q_INVOKABLE velmora::MotionCurve spring(double response, double damping) const;
    Q_INVOKABLE velmora::MotionCurve easeIn(double seconds) const;
    Q_INVOKABLE velmora::MotionCurve easeOut(double seconds) const;
    Q_INVOKABLE velmora::MotionCurve easeInOut(double seconds) const;
    Q_INVOKABLE velmora::MotionCurve linear(double seconds) const;
    // No animation.
    Q_INVOKABLE velmora::MotionCurve none() const { return {}; }

    Q_INVOKABLE void withAnimation(const velmora::MotionCurve& curve, const QJSValue& change);
    // The same from C++.
    template <class F>
    void animate(const MotionCurve& curve, F&& change)
    {
        Transaction open(*this, curve);
        std::forward<F>(change)();
    }

signals:
    void reduceChanged();
    void txChanged();

private:
    // Sets `tx` for its lifetime and puts the one before back (transactions nest).
    class Transaction {
    public:
        Transaction(Motion& motion, MotionCurve curve);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Motion& motion_;
        MotionCurve before_;
    };
    void setTx(MotionCurve curve);
    void updateReduce(const std::function<void()>& change);

    MotionCurve tx_;
    std::optional<bool> set_;
    bool environment_ = false;
    DesktopMotion* desktop_ = nullptr;
};

} // namespace velmora
