#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"

namespace velmora {

// The unsigned-copy offer: makes a signed copy that replaces the Shortcut `tokenId` (giving the
// signing consent first when it is missing), one copy at a time.
class UnsignedCopyPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString tokenId READ tokenId WRITE setTokenId NOTIFY tokenIdChanged)
    // A copy is being made: the button takes no press.
    Q_PROPERTY(bool copying READ copying NOTIFY copyingChanged)
    // The button's title: "installMakeCopy" once signing is consented to, else "signAndMake".
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY titleKeyChanged)

public:
    explicit UnsignedCopyPresenter(QObject* parent = nullptr);

    QString tokenId() const { return tokenId_; }
    void setTokenId(const QString& id);
    bool copying() const { return copying_; }
    QString titleKey() const;

    Q_INVOKABLE void copy();

signals:
    void tokenIdChanged();
    void copyingChanged();
    void titleKeyChanged();

private:
    void setCopying(bool copying);

    QString tokenId_;
    bool copying_ = false;
    QString titleKey_;
};

} // namespace velmora
