#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"

namespace velmora {

// The settings page's choices and rules; the page calls ModelView's actions for every change.
class SettingsPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The pickers' options, each {value, label}: the Siri languages by Siri locale, the phone's
    // and the interface's languages by code, the appearances by name (labels in the interface
    // language).
    Q_PROPERTY(QVariantList siriOptions READ siriOptions CONSTANT)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(QVariantList appearanceOptions READ appearanceOptions NOTIFY changed)
    // The start-at-login switch shows on.
    Q_PROPERTY(bool loginOn READ loginOn NOTIFY changed)
    // The import row's button can be pressed.
    Q_PROPERTY(bool importEnabled READ importEnabled NOTIFY changed)
    // A newer release with an https link on the maker's site: the update row shows.
    Q_PROPERTY(bool showsUpdate READ showsUpdate NOTIFY changed)

public:
    explicit SettingsPresenter(QObject* parent = nullptr);

    static QVariantList siriOptions();
    static QVariantList languageOptions();
    QVariantList appearanceOptions() const { return appearanceOptions_; }
    bool loginOn() const { return loginOn_; }
    bool importEnabled() const { return importEnabled_; }
    bool showsUpdate() const { return showsUpdate_; }

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    QVariantList appearanceOptions_;
    bool loginOn_ = false;
    bool importEnabled_ = false;
    bool showsUpdate_ = false;
};

} // namespace velmora
