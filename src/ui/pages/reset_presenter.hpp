#pragma once

#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"

namespace velmora {

// The reset-everything row and its confirmation. The row's button opens the confirmation, whose
// check box (remove the saved API key too) starts clear every time; only its reset button hands the
// work to the model, after the confirmation has closed.
class ResetPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The row's button takes clicks: no reset and no import is running.
    Q_PROPERTY(bool canReset READ canReset NOTIFY canResetChanged)
    // The confirmation shows.
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    // The confirmation's check box is ticked.
    Q_PROPERTY(bool removeKey READ removeKey WRITE setRemoveKey NOTIFY removeKeyChanged)

public:
    explicit ResetPresenter(QObject* parent = nullptr);

    static bool canReset(bool resetting, bool importing) { return !resetting && !importing; }

    bool canReset() const { return canReset_; }
    bool confirming() const { return confirming_; }
    bool removeKey() const { return removeKey_; }
    void setRemoveKey(bool on);

    // Shows the confirmation with its box clear.
    Q_INVOKABLE void confirm();
    // Closes it; nothing else happens.
    Q_INVOKABLE void cancel();
    // Closes it and starts the reset, removing the saved key when the box is ticked.
    Q_INVOKABLE void reset();

signals:
    void canResetChanged();
    void confirmingChanged();
    void removeKeyChanged();

protected:
    void modelChanged() override;

private:
    void setConfirming(bool on);

    bool canReset_ = false;
    bool confirming_ = false;
    bool removeKey_ = false;
};

} // namespace velmora
