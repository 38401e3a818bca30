#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"

namespace velmora {

// One row of the Shortcuts page: the texts and the status of the issued Shortcut `tokenId`, as
// the model's snapshot and the interface language give them, and the row's actions. Install and
// revoke run once per press: a press while the same action is under way does nothing.
class ShortcutRowPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString tokenId READ tokenId WRITE setTokenId NOTIFY tokenIdChanged)

    // The line under the label and its tooltip, the made date.
    Q_PROPERTY(QString details READ details NOTIFY shownChanged)
    Q_PROPERTY(QString made READ made NOTIFY shownChanged)
    // "working", "notUsedYet", "needsUpdate", "retired" or "needsKey", and its text.
    Q_PROPERTY(QString status READ status NOTIFY shownChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY shownChanged)
    // The status mark: a dot (green while working, orange when it needs an update), else a ring.
    Q_PROPERTY(bool markFilled READ markFilled NOTIFY shownChanged)
    Q_PROPERTY(bool markWarning READ markWarning NOTIFY shownChanged)
    // The install button is the prominent one while the Shortcut needs an update.
    Q_PROPERTY(bool installProminent READ installProminent NOTIFY shownChanged)
    // The "more" menu's entries besides revoke.
    Q_PROPERTY(bool changesLanguage READ changesLanguage NOTIFY shownChanged)
    Q_PROPERTY(bool changesConversation READ changesConversation NOTIFY shownChanged)
    Q_PROPERTY(bool conversationOn READ conversationOn NOTIFY shownChanged)
    Q_PROPERTY(bool editsBots READ editsBots NOTIFY shownChanged)
    // The revoke confirmation.
    Q_PROPERTY(QString revokeTitle READ revokeTitle NOTIFY shownChanged)
    Q_PROPERTY(QString revokeMessage READ revokeMessage NOTIFY shownChanged)
    // An install or a revoke of this row is under way.
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
    Q_PROPERTY(bool revoking READ revoking NOTIFY revokingChanged)

public:
    explicit ShortcutRowPresenter(QObject* parent = nullptr);

    QString tokenId() const { return tokenId_; }
    void setTokenId(const QString& id);
    QString details() const { return shown_.details; }
    QString made() const { return shown_.made; }
    QString status() const { return shown_.status; }
    QString statusLabel() const { return shown_.statusLabel; }
    bool markFilled() const { return shown_.status == "working" || shown_.status == "needsUpdate"; }
    bool markWarning() const { return shown_.status == "needsUpdate"; }
    bool installProminent() const { return shown_.status == "needsUpdate"; }
    bool changesLanguage() const { return shown_.changesLanguage; }
    bool changesConversation() const { return shown_.changesConversation; }
    bool conversationOn() const { return shown_.conversationOn; }
    bool editsBots() const { return shown_.editsBots; }
    QString revokeTitle() const { return shown_.revokeTitle; }
    QString revokeMessage() const { return shown_.revokeMessage; }
    bool installing() const { return installing_; }
    bool revoking() const { return revoking_; }

    // Shows the Shortcut on the install page (remade first when built for another address).
    Q_INVOKABLE void install();
    // Retires the token; the model tells of the outcome, "not found" for one already gone.
    Q_INVOKABLE void revoke();
    // Open the Shortcut page prefilled to remake this Shortcut in another language, or with
    // conversation switched over.
    Q_INVOKABLE void changeLanguage();
    Q_INVOKABLE void switchConversation();

signals:
    void tokenIdChanged();
    void shownChanged();
    void installingChanged();
    void revokingChanged();

protected:
    void modelChanged() override;

private:
    struct Shown {
        QString details;
        QString made;
        QString status;
        QString statusLabel;
        bool changesLanguage = false;
        bool changesConversation = false;
        bool conversationOn = false;
        bool editsBots = false;
        QString revokeTitle;
        QString revokeMessage;
        bool operator==(const Shown&) const = default;
    };
    void show();
    void setInstalling(bool on);
    void setRevoking(bool on);

    QString tokenId_;
    Shown shown_;
    bool installing_ = false;
    bool revoking_ = false;
};

} // namespace velmora
