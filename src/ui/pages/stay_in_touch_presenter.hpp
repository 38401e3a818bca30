#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"

namespace velmora {

// The stay-in-touch card's state: the address being typed (kept nowhere else), whether it may be
// sent, the request under way and the key of the note under the field. One request a press; an
// edit clears the last outcome but does not cancel a request.
class StayInTouchPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The trimmed address is a plausible e-mail address.
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The subscribe button is enabled.
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // "emailNote", or the last outcome ("emailSent", "emailFailed") while the address is unchanged.
    Q_PROPERTY(QString noteKey READ noteKey NOTIFY noteKeyChanged)

public:
    explicit StayInTouchPresenter(QObject* parent = nullptr);

    // Trimmed of white space and line breaks: at most 254 user-perceived characters, and as a whole
    // some characters that are neither white space nor "@", an "@", more such characters, a "." and
    // more such characters.
    static bool isValid(const QString& email);
    static constexpr int maxLength = 254;

    QString email() const { return email_; }
    void setEmail(const QString& email);
    bool valid() const { return isValid(email_); }
    bool sending() const { return sending_; }
    bool canSend() const { return valid() && !sending_; }
    QString noteKey() const;

    // Subscribes the address (the model trims it) unless it is not valid or a request is under way.
    Q_INVOKABLE void send();

signals:
    void emailChanged();
    void validChanged();
    void sendingChanged();
    void canSendChanged();
    void noteKeyChanged();

private:
    struct Shown {
        bool valid;
        bool sending;
        bool canSend;
        QString noteKey;
    };
    Shown shown() const;
    // Tells of each derived value that differs from `before`.
    void tell(const Shown& before);

    QString email_;
    bool sending_ = false;
    QString resultKey_;  // "" while there is no outcome to show
};

} // namespace velmora
