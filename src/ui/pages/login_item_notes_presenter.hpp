#pragma once

#include <optional>

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/login_items.hpp"
#include "ui/pages/presenter.hpp"

namespace velmora {

// What stands in the way of starting at login, under the settings page's start-at-login switch:
// why the last change of the switch failed, and a registration waiting for the user's approval.
class LoginItemNotesPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The key of the failure's note; "" while the last change worked.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    // The login item waits for the user's approval in the desktop's settings.
    Q_PROPERTY(bool asksApproval READ asksApproval NOTIFY changed)

public:
    explicit LoginItemNotesPresenter(QObject* parent = nullptr);

    static QString errorKey(std::optional<LoginItemError::Kind> error);
    static bool asksApproval(LoginItemState state) { return state == LoginItemState::needsApproval; }

    QString errorKey() const { return errorKey_; }
    bool asksApproval() const { return asksApproval_; }

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    QString errorKey_;
    bool asksApproval_ = false;
};

} // namespace velmora
