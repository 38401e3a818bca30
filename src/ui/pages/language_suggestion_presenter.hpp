#pragma once

#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/kit_enums.hpp"
#include "ui/pages/presenter.hpp"

namespace velmora {

// The offer to remake the Shortcuts made for the previous Siri language: shown while the model
// lists some, with one make button for all of them. A successful run moves the window to the
// install page 0.65 s later, even when the page that offered it is gone by then.
class LanguageSuggestionPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // Some Shortcuts are on offer.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The offer, naming the previous language and the current one.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(int phase READ phase NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString failedKey READ failedKey NOTIFY changed)
    // The make button takes clicks: no run of this page's or of the model's is going on.
    Q_PROPERTY(bool canMake READ canMake NOTIFY changed)
    // Making will ask for the consent to sign.
    Q_PROPERTY(bool asksConsent READ asksConsent NOTIFY changed)

public:
    explicit LanguageSuggestionPresenter(QObject* parent = nullptr);

    // How long "made" shows before the window moves on.
    static constexpr int doneMs = 650;

    // The make button's title keys by consent and count; busy and done are "building" and "built".
    struct Titles {
        const char* title;
        const char* failed;
    };
    static Titles titles(bool asksConsent, int count);

    bool shown() const { return shown_.count > 0; }
    QString text() const { return shown_.text; }
    int phase() const { return phase_; }
    QString titleKey() const { return QString::fromLatin1(titles(shown_.asksConsent, shown_.count).title); }
    QString failedKey() const { return QString::fromLatin1(titles(shown_.asksConsent, shown_.count).failed); }
    bool canMake() const { return phase_ != ButtonPhase::Busy && !shown_.replacing; }
    bool asksConsent() const { return shown_.asksConsent; }

    // Remakes every Shortcut on offer, with the consent to sign on the way.
    Q_INVOKABLE void make();
    // Puts the offer away until the Siri language changes again.
    Q_INVOKABLE void notNow();

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    struct Shown {
        int count = 0;
        QString text;
        bool asksConsent = false;
        bool replacing = false;
        bool operator==(const Shown&) const = default;
    };
    void setPhase(ButtonPhase::Phase phase);

    Shown shown_;
    ButtonPhase::Phase phase_ = ButtonPhase::Idle;
    QTimer done_;
};

} // namespace velmora
