#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/model/ui_task.hpp"
#include "ui/pages/presenter.hpp"

namespace velmora {

// The bot page: the add form (a session name typed twice, strict echo on by default), the
// advanced adding (by session id, or a new session after a confirmation), and the rows' rename
// sheet and removal confirmation. Typed texts go to the model as typed; the enabling checks read
// them trimmed of spaces and tabs only, exactly and case-sensitively.
class BotPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The add form.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString again READ again WRITE setAgain NOTIFY formChanged)
    Q_PROPERTY(bool strict READ strict NOTIFY formChanged)
    Q_PROPERTY(int phase READ phase NOTIFY formChanged)
    // The confirmation differs from the name; it matches it (and is not blank).
    Q_PROPERTY(bool mismatch READ mismatch NOTIFY formChanged)
    Q_PROPERTY(bool matched READ matched NOTIFY formChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY formChanged)
    Q_PROPERTY(bool addOpen READ addOpen WRITE setAddOpen NOTIFY formChanged)

    // Adding by session id.
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionChanged)
    Q_PROPERTY(QString spokenName READ spokenName WRITE setSpokenName NOTIFY sessionChanged)
    Q_PROPERTY(bool sessionStrict READ sessionStrict NOTIFY sessionChanged)
    Q_PROPERTY(int sessionPhase READ sessionPhase NOTIFY sessionChanged)
    Q_PROPERTY(bool canAddSession READ canAddSession NOTIFY sessionChanged)
    Q_PROPERTY(bool advancedOpen READ advancedOpen WRITE setAdvancedOpen NOTIFY sessionChanged)

    // Creating a session.
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY createChanged)
    Q_PROPERTY(int createPhase READ createPhase NOTIFY createChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY createChanged)
    // The new name trimmed of spaces and tabs, for the confirmation's title.
    Q_PROPERTY(QString createName READ createName NOTIFY createChanged)
    Q_PROPERTY(bool confirmingCreate READ confirmingCreate NOTIFY createChanged)

    // "strict" or "sessionStrict" while the switch-off of that strict echo waits for its
    // confirmation; "" otherwise.
    Q_PROPERTY(QString strictOffPending READ strictOffPending NOTIFY strictOffPendingChanged)

    // The bot whose rename sheet is open ("" for none) and the sheet's text.
    Q_PROPERTY(QString renaming READ renaming NOTIFY renameChanged)
    Q_PROPERTY(QString renameText READ renameText WRITE setRenameText NOTIFY renameChanged)
    Q_PROPERTY(bool canRename READ canRename NOTIFY renameChanged)
    // The bot whose removal waits for its confirmation ("" for none), and its name.
    Q_PROPERTY(QString removing READ removing NOTIFY removeChanged)
    Q_PROPERTY(QString removingName READ removingName NOTIFY removeChanged)

public:
    // How long a successful add shows its done phase.
    static constexpr int doneMs = 1400;

    explicit BotPresenter(QObject* parent = nullptr);

    // The add form: both entries hold more than spaces and tabs and agree once trimmed of them.
    static bool mismatch(const QString& name, const QString& again);
    static bool matched(const QString& name, const QString& again);
    static bool canAdd(const QString& name, const QString& again);
    // The session id is all numeric characters (as typed) and the spoken name is not blank.
    static bool canAddSession(const QString& sessionId, const QString& spokenName);

    QString name() const { return name_; }
    void setName(const QString& name);
    QString again() const { return again_; }
    void setAgain(const QString& again);
    bool strict() const { return strict_; }
    int phase() const { return phase_; }
    bool mismatch() const { return mismatch(name_, again_); }
    bool matched() const { return matched(name_, again_); }
    bool canAdd() const { return canAdd(name_, again_); }
    bool addOpen() const { return addOpen_; }
    void setAddOpen(bool open);

    QString sessionId() const { return sessionId_; }
    void setSessionId(const QString& id);
    QString spokenName() const { return spokenName_; }
    void setSpokenName(const QString& name);
    bool sessionStrict() const { return sessionStrict_; }
    int sessionPhase() const { return sessionPhase_; }
    bool canAddSession() const { return canAddSession(sessionId_, spokenName_); }
    bool advancedOpen() const { return advancedOpen_; }
    void setAdvancedOpen(bool open);

    QString newName() const { return newName_; }
    void setNewName(const QString& name);
    int createPhase() const { return createPhase_; }
    bool canCreate() const;
    QString createName() const;
    bool confirmingCreate() const { return confirmingCreate_; }

    QString strictOffPending() const { return strictOffPending_; }

    QString renaming() const { return renaming_; }
    QString renameText() const { return renameText_; }
    void setRenameText(const QString& text);
    bool canRename() const;
    QString removing() const { return removing_; }
    QString removingName() const { return removingName_; }

    // A strict echo switch ("strict" or "sessionStrict") flipped by the user: on at once, off only
    // after the confirmation.
    Q_INVOKABLE void flipStrict(const QString& which, bool on);
    Q_INVOKABLE void confirmStrictOff();
    Q_INVOKABLE void cancelStrictOff();

    // Adds the session named twice; does nothing unless it may.
    Q_INVOKABLE void addByName();
    Q_INVOKABLE void addBySession();
    // The create button asks for the confirmation; create() is its "create".
    Q_INVOKABLE void askCreate();
    Q_INVOKABLE void cancelCreate();
    Q_INVOKABLE void create();

    // A row's buttons.
    Q_INVOKABLE void turnOnStrict(const QString& key);
    Q_INVOKABLE void startRename(const QString& key, const QString& currentName);
    Q_INVOKABLE void cancelRename();
    // Closes the sheet and renames to the text as typed, unless it is blank.
    Q_INVOKABLE void rename();
    Q_INVOKABLE void askRemoval(const QString& key, const QString& botName);
    Q_INVOKABLE void cancelRemoval();
    Q_INVOKABLE void remove();

signals:
    void formChanged();
    void sessionChanged();
    void createChanged();
    void strictOffPendingChanged();
    void renameChanged();
    void removeChanged();

private:
    // One of the three adding actions: the phase it moves, what clears its form on success and
    // the signal that tells of both.
    struct Adding {
        int BotPresenter::*phase;
        void (BotPresenter::*clear)();
        void (BotPresenter::*changed)();
    };
    void run(const Adding& adding, UiTask<bool> task);
    void setPhase(const Adding& adding, int phase);
    void clearForm();
    void clearSession();
    void clearCreate();
    static const Adding byName;
    static const Adding bySession;
    static const Adding creating;

    QString name_;
    QString again_;
    bool strict_ = true;
    int phase_ = 0;
    bool addOpen_ = false;
    QString sessionId_;
    QString spokenName_;
    bool sessionStrict_ = true;
    int sessionPhase_ = 0;
    bool advancedOpen_ = false;
    QString newName_;
    int createPhase_ = 0;
    bool confirmingCreate_ = false;
    QString strictOffPending_;
    QString renaming_;
    QString renameText_;
    QString removing_;
    QString removingName_;
};

} // namespace velmora
