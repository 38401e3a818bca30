#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

// What the API-key page shows of the key in use: the key row, its status marks, the notes under
// it and the buttons of its bar.
namespace AccountStatus {

struct Shown {
    std::string symbol;
    std::string titleKey;
    std::optional<bool> accepted;  // the status dot: none while unchecked
    bool removable = false;        // a saved key: the remove link and "replaceKey"
    std::vector<std::string> notes;

    bool operator==(const Shown&) const = default;
};

Shown of(const CredentialView& credential, LoginStatus login);
// The note over the key field while no key is in use; "" for none.
std::string loginNote(LoginStatus login);
// The removal alert's message.
std::string removalMessage(LoginStatus login);

} // namespace AccountStatus

// The API-key page: the typed key and the save button's phase, whether the user is replacing the
// key in use, and the removal confirmation; what the model's key state shows. The typed key goes
// to the model as typed; the page learns of the removed key only whether it can be restored.
class AccountPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(int phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(bool confirmingRemoval READ confirmingRemoval NOTIFY confirmingRemovalChanged)
    // Saving may start: the key holds more than spaces and tabs.
    Q_PROPERTY(bool canSave READ canSave NOTIFY keyChanged)

    // The form (no key in use, or replacing one) rather than the key's status.
    Q_PROPERTY(bool showsForm READ showsForm NOTIFY shownChanged)
    Q_PROPERTY(bool showsUndo READ showsUndo NOTIFY shownChanged)
    Q_PROPERTY(QString loginNoteKey READ loginNoteKey NOTIFY shownChanged)
    // A key is in use: the form offers "cancel".
    Q_PROPERTY(bool keyInUse READ keyInUse NOTIFY shownChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY shownChanged)
    Q_PROPERTY(QString statusTitleKey READ statusTitleKey NOTIFY shownChanged)
    // A Verdict: Unknown (no dot while unchecked), Yes or No.
    Q_PROPERTY(int accepted READ accepted NOTIFY shownChanged)
    Q_PROPERTY(bool removable READ removable NOTIFY shownChanged)
    Q_PROPERTY(QStringList noteKeys READ noteKeys NOTIFY shownChanged)
    Q_PROPERTY(QString removalMessageKey READ removalMessageKey NOTIFY shownChanged)

public:
    // The save button shows its done phase this long before the page moves on.
    static constexpr int doneMs = 700;

    explicit AccountPresenter(QObject* parent = nullptr);

    QString key() const { return key_; }
    void setKey(const QString& key);
    int phase() const { return phase_; }
    bool editing() const { return editing_; }
    bool confirmingRemoval() const { return confirmingRemoval_; }
    bool canSave() const;

    bool showsForm() const { return shown_.showsForm; }
    bool showsUndo() const { return shown_.showsUndo; }
    QString loginNoteKey() const { return shown_.loginNoteKey; }
    bool keyInUse() const { return shown_.keyInUse; }
    QString statusSymbol() const { return shown_.statusSymbol; }
    QString statusTitleKey() const { return shown_.statusTitleKey; }
    int accepted() const { return shown_.accepted; }
    bool removable() const { return shown_.removable; }
    QStringList noteKeys() const { return shown_.noteKeys; }
    QString removalMessageKey() const { return shown_.removalMessageKey; }

    // Saves the typed key unless it is blank or a save runs; on success the page moves on.
    Q_INVOKABLE void save();
    // Replacing the key in use: the form with "cancel".
    Q_INVOKABLE void edit();
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void askRemoval();
    Q_INVOKABLE void cancelRemoval();
    // The removal confirmed.
    Q_INVOKABLE void remove();
    Q_INVOKABLE void undoRemoval();

signals:
    void keyChanged();
    void phaseChanged();
    void editingChanged();
    void confirmingRemovalChanged();
    void shownChanged();
    // The key was saved and the button has shown it: the host moves to the next step.
    void finished();

private:
    // What the page shows of the model's key state, as QML reads it.
    struct Shown {
        bool showsForm = true;
        bool showsUndo = false;
        QString loginNoteKey;
        bool keyInUse = false;
        QString statusSymbol;
        QString statusTitleKey;
        int accepted = 0;
        bool removable = false;
        QStringList noteKeys;
        QString removalMessageKey;

        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    // Tells of a change of what is shown.
    void update();
    void setPhase(int phase);
    void setEditing(bool editing);

    Shown shown_;
    QString key_;
    int phase_ = 0;
    bool editing_ = false;
    bool confirmingRemoval_ = false;
};

} // namespace velmora
