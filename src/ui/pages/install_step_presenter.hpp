#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/model/model_types.hpp"
#include "ui/pages/install_step_rules.hpp"
#include "ui/pages/presenter.hpp"

namespace velmora {

// The install page's state: the Shortcut it offers while none is shown, the batch picker, and
// the phone column (its delivery state, the two cards with their busy flags, the download link's
// QR code and the numbered iPhone steps). A link stays shown while the page shows its Shortcut;
// its address never leaves this object except as the QR code's modules.
class InstallStepPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The Shortcut offered while none is shown: its id and label, "" for none.
    Q_PROPERTY(QString waitingId READ waitingId NOTIFY changed)
    Q_PROPERTY(QString waitingLabel READ waitingLabel NOTIFY changed)
    // The builds of the last run to pick from ({value: tokenId, label: name}); empty below two.
    Q_PROPERTY(QVariantList batchOptions READ batchOptions NOTIFY changed)

    // The shown Shortcut's delivery: "send", "installed", "trying" or "gone" ("" without one).
    Q_PROPERTY(QString delivery READ delivery NOTIFY changed)
    // The column offers another copy under its own title, with the other-account box.
    Q_PROPERTY(bool offersAnother READ offersAnother NOTIFY changed)
    Q_PROPERTY(bool otherAccount READ otherAccount WRITE setOtherAccount NOTIFY changed)
    Q_PROPERTY(bool copying READ copying NOTIFY changed)
    Q_PROPERTY(bool linking READ linking NOTIFY changed)
    Q_PROPERTY(bool showsUnsignedOffer READ showsUnsignedOffer NOTIFY changed)
    Q_PROPERTY(bool finderEnabled READ finderEnabled NOTIFY changed)
    Q_PROPERTY(bool qrEnabled READ qrEnabled NOTIFY changed)
    Q_PROPERTY(bool showsSignNote READ showsSignNote NOTIFY changed)
    // The QR block: shown while a link of the shown Shortcut exists; its modules, one pixel each.
    Q_PROPERTY(bool qrShown READ qrShown NOTIFY changed)
    Q_PROPERTY(QVariant qr READ qrModules NOTIFY changed)
    // "Expires at …" in the interface language.
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY changed)

    // The iPhone steps: the build's steps numbered, the phone languages ({value, label}, each in
    // its own name) and the stored one.
    Q_PROPERTY(QString stepsText READ stepsText NOTIFY changed)
    Q_PROPERTY(QVariantList phoneLangOptions READ phoneLangOptions CONSTANT)
    Q_PROPERTY(QString phoneLang READ phoneLang NOTIFY changed)

public:
    explicit InstallStepPresenter(QObject* parent = nullptr);

    QString waitingId() const { return shown_.waitingId; }
    QString waitingLabel() const { return shown_.waitingLabel; }
    QVariantList batchOptions() const { return shown_.batchOptions; }
    QString delivery() const { return shown_.delivery; }
    bool offersAnother() const { return shown_.offersAnother; }
    bool otherAccount() const { return otherAccount_; }
    void setOtherAccount(bool on);
    bool copying() const { return shown_.copying; }
    bool linking() const { return shown_.linking; }
    bool showsUnsignedOffer() const { return shown_.offers.unsignedCopy; }
    bool finderEnabled() const { return shown_.offers.finderEnabled; }
    bool qrEnabled() const { return shown_.offers.qrEnabled; }
    bool showsSignNote() const { return shown_.offers.signNote; }
    bool qrShown() const { return !shown_.qr.isNull(); }
    QImage qr() const { return shown_.qr; }
    // For QML, which has no image type: the same QImage.
    QVariant qrModules() const { return QVariant::fromValue(shown_.qr); }
    QString expiryText() const { return shown_.expiryText; }
    QString stepsText() const { return shown_.stepsText; }
    static QVariantList phoneLangOptions();
    QString phoneLang() const { return shown_.phoneLang; }

    // Shows the offered Shortcut.
    Q_INVOKABLE void installWaiting();
    // Shows the build of the last run with this id; nothing for another id.
    Q_INVOKABLE void chooseBatch(const QString& tokenId);
    // The file card: shows the file (of a fresh copy outside `send`) in the file manager.
    Q_INVOKABLE void reveal();
    // The QR card: makes a download link (of a fresh copy outside `send`).
    Q_INVOKABLE void makeLink();
    // Stores the phone's language; the picker shows it once the model has it.
    Q_INVOKABLE void choosePhoneLang(const QString& lang);

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    struct Link {
        std::string tokenId;
        DownloadLink link;
        QImage qr;  // null when the address makes no QR code
    };
    struct Shown {
        QString waitingId;
        QString waitingLabel;
        QVariantList batchOptions;
        QString delivery;
        bool offersAnother = false;
        bool copying = false;
        bool linking = false;
        InstallStep::Offers offers;
        QImage qr;
        QString expiryText;
        QString stepsText;
        QString phoneLang;
        bool operator==(const Shown&) const = default;
    };

    Shown work() const;
    void update();
    void setCopying(bool on);
    void setLinking(bool on);
    void setLink(std::string tokenId, DownloadLink link);

    bool otherAccount_ = false;
    bool copying_ = false;
    bool linking_ = false;
    std::optional<Link> link_;
    Shown shown_;
};

} // namespace velmora
