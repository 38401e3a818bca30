#pragma once

#include <deque>
#include <memory>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/wake_timer.hpp"

namespace velmora {

// A copy button's action and its check mark: copy() puts the text on the clipboard and shows the
// mark; each press takes it away again 1.2 s later, so a second press within that time does not
// lengthen the first one's.
class CopyFeedback : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)

public:
    static constexpr double shownSeconds = 1.2;

    explicit CopyFeedback(QObject* parent = nullptr);
    CopyFeedback(Clock now, std::unique_ptr<WakeTimer> timer, QObject* parent = nullptr);
    ~CopyFeedback() override;

    bool copied() const { return copied_; }

    Q_INVOKABLE void copy(const QString& text);

signals:
    void copiedChanged();

private:
    void setCopied(bool copied);
    void wake();
    void arm();

    Clock now_;
    std::unique_ptr<WakeTimer> timer_;
    std::deque<double> resets_;  // when each press's mark goes, earliest first
    bool copied_ = false;
};

} // namespace velmora
