#pragma once

#include <optional>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "core/store/lang.hpp"
#include "ui/pages/activity_list_model.hpp"
#include "ui/pages/bot_list_model.hpp"
#include "ui/pages/build_list_model.hpp"
#include "ui/pages/build_value.hpp"
#include "ui/pages/draft_value.hpp"
#include "ui/pages/import_offer_list_model.hpp"
#include "ui/pages/legacy_value.hpp"
#include "ui/pages/notice_value.hpp"
#include "ui/pages/prefs_value.hpp"
#include "ui/pages/progress_value.hpp"
#include "ui/pages/release_value.hpp"
#include "ui/pages/snapshot_value.hpp"
#include "ui/pages/status_value.hpp"
#include "ui/pages/toast_list_model.hpp"
#include "ui/pages/token_list_model.hpp"
#include "ui/pages/tr_view.hpp"

class QQmlEngine;
class QJSEngine;


namespace velmora {

class AppModel;

// The app model as the views see it: one QML singleton over the one AppModel. Its properties are
// copies of the model's state in QML types, each telling of a real change only (`tr` and
// `phoneTr` of every new language object); its lists change row by row; its actions start the
// model's tasks and return at once (a page that needs an action's result calls the model from its
// presenter, see presenter.hpp). Pages name pages, languages and choices by the model's raw
// names: "install", "pt-BR", "dark". Without a model every value is blank and `tr` shows keys.
// While a model is attached the theme's appearance follows the model's, and links (Links.open)
// open through the model's opener.
class ModelView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)

    // Texts: the interface's language and the phone's (the interface's own when they agree).
    Q_PROPERTY(velmora::TrView* tr READ tr NOTIFY trChanged)
    Q_PROPERTY(velmora::TrView* phoneTr READ phoneTr NOTIFY phoneTrChanged)

    // The window.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(int visit READ visit NOTIFY visitChanged)
    Q_PROPERTY(velmora::ToastListModel* toasts READ toasts CONSTANT)
    Q_PROPERTY(QString windowNote READ windowNote NOTIFY windowNoteChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString placement READ placement NOTIFY placementChanged)
    // Shortcuts can be signed here (a signing tool or the developer signer); else all are unsigned.
    Q_PROPERTY(bool canSign READ canSign NOTIFY canSignChanged)
    // The Shortcuts app exists on this desktop; without it nothing is added on this computer.
    Q_PROPERTY(bool hasShortcutsApp READ hasShortcutsApp NOTIFY hasShortcutsAppChanged)

    // The stores and the gateway.
    Q_PROPERTY(velmora::SnapshotValue snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(velmora::BotListModel* bots READ bots CONSTANT)
    Q_PROPERTY(velmora::TokenListModel* tokens READ tokens CONSTANT)
    Q_PROPERTY(velmora::TokenListModel* shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(velmora::StatusValue status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool startFailed READ startFailed NOTIFY startFailedChanged)
    Q_PROPERTY(velmora::ActivityListModel* activity READ activity CONSTANT)
    Q_PROPERTY(velmora::PrefsValue prefs READ prefs NOTIFY prefsChanged)
    Q_PROPERTY(QString loginItem READ loginItem NOTIFY loginItemChanged)
    Q_PROPERTY(QString loginItemError READ loginItemError NOTIFY loginItemErrorChanged)
    Q_PROPERTY(velmora::ReleaseValue update READ update NOTIFY updateChanged)

    // Setup.
    Q_PROPERTY(velmora::ProgressValue progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool setUp READ setUp NOTIFY setUpChanged)
    Q_PROPERTY(QString makeShortcutPage READ makeShortcutPage NOTIFY makeShortcutPageChanged)
    Q_PROPERTY(bool asksUsage READ asksUsage NOTIFY asksUsageChanged)
    Q_PROPERTY(bool canUndoRemoveKey READ canUndoRemoveKey NOTIFY canUndoRemoveKeyChanged)

    // Making and delivering Shortcuts.
    Q_PROPERTY(velmora::BuildValue build READ build NOTIFY buildChanged)
    Q_PROPERTY(velmora::BuildListModel* batch READ batch CONSTANT)
    Q_PROPERTY(bool replacing READ replacing NOTIFY replacingChanged)
    Q_PROPERTY(velmora::DraftValue draft READ draft NOTIFY draftChanged)
    Q_PROPERTY(velmora::NoticeValue renamedNotice READ renamedNotice NOTIFY renamedNoticeChanged)
    Q_PROPERTY(QStringList library READ library NOTIFY libraryChanged)
    Q_PROPERTY(bool libraryRead READ libraryRead NOTIFY libraryChanged)

    // The earlier version's folder and the reset.
    Q_PROPERTY(bool canImport READ canImport NOTIFY canImportChanged)
    Q_PROPERTY(bool offersImport READ offersImport NOTIFY offersImportChanged)
    Q_PROPERTY(QString legacyFolderName READ legacyFolderName NOTIFY legacyFolderNameChanged)
    Q_PROPERTY(velmora::LegacyValue legacy READ legacy NOTIFY legacyChanged)
    Q_PROPERTY(velmora::ImportOfferListModel* importOffers READ importOffers CONSTANT)
    Q_PROPERTY(QStringList importKeep READ importKeep NOTIFY importKeepChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(bool resetting READ resetting NOTIFY resettingChanged)

public:
    // Not default-constructible: Qt 6.4 would make the QML singleton with the default
    // constructor instead of create().
    explicit ModelView(QObject* parent);
    ~ModelView() override;
    static ModelView* instance();
    static ModelView* create(QQmlEngine*, QJSEngine*);

    // Shows `model` to the views until detach() or the model's destruction.
    void attach(AppModel& model);
    void detach();
    bool attached() const { return model_ != nullptr; }
    AppModel* model() const { return model_; }

    TrView* tr() const { return tr_; }
    TrView* phoneTr() const { return phoneTr_; }
    bool loaded() const { return loaded_; }
    QString page() const { return page_; }
    int visit() const { return visit_; }
    ToastListModel* toasts() const { return toasts_; }
    QString windowNote() const { return windowNote_; }
    static QString appVersion();
    QString placement() const { return placement_; }
    bool canSign() const { return canSign_; }
    bool hasShortcutsApp() const { return hasShortcutsApp_; }
    const SnapshotValue& snapshot() const { return snapshot_; }
    BotListModel* bots() const { return bots_; }
    TokenListModel* tokens() const { return tokens_; }
    TokenListModel* shortcuts() const { return shortcuts_; }
    const StatusValue& status() const { return status_; }
    bool startFailed() const { return startFailed_; }
    ActivityListModel* activity() const { return activity_; }
    const PrefsValue& prefs() const { return prefs_; }
    QString loginItem() const { return loginItem_; }
    QString loginItemError() const { return loginItemError_; }
    const ReleaseValue& update() const { return update_; }
    const ProgressValue& progress() const { return progress_; }
    bool setUp() const { return setUp_; }
    QString makeShortcutPage() const { return makeShortcutPage_; }
    bool asksUsage() const { return asksUsage_; }
    bool canUndoRemoveKey() const { return canUndoRemoveKey_; }
    const BuildValue& build() const { return build_; }
    BuildListModel* batch() const { return batch_; }
    bool replacing() const { return replacing_; }
    const DraftValue& draft() const { return draft_; }
    const NoticeValue& renamedNotice() const { return renamedNotice_; }
    QStringList library() const { return library_; }
    bool libraryRead() const { return libraryRead_; }
    bool canImport() const { return canImport_; }
    bool offersImport() const { return offersImport_; }
    QString legacyFolderName() const { return legacyFolderName_; }
    const LegacyValue& legacy() const { return legacy_; }
    ImportOfferListModel* importOffers() const { return importOffers_; }
    QStringList importKeep() const { return importKeep_; }
    bool importing() const { return importing_; }
    bool resetting() const { return resetting_; }

    // Actions (model_view_actions.cpp). Each starts the model's work and returns; the model shows
    // its own notices. A name the model does not know is refused with a warning.
    // The window and the views' own writes.
    Q_INVOKABLE void go(const QString& page);
    Q_INVOKABLE void setDraft(const QString& bot, const QString& replaces, bool entry, const QString& siriLang,
                              bool conversation);
    Q_INVOKABLE void clearDraft();
    Q_INVOKABLE void clearRenamedNotice();
    // The window the model raises when asked to open the main window; null: none.
    Q_INVOKABLE void setMainWindow(QWindow* window);
    Q_INVOKABLE void toast(const QString& text, const QString& kind);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void startGateway();
    // The API key.
    Q_INVOKABLE void checkKeyIfUnchecked();
    Q_INVOKABLE void saveKey(const QString& key);
    Q_INVOKABLE void removeKey();
    Q_INVOKABLE void undoRemoveKey();
    // Bots and tokens.
    Q_INVOKABLE void addByName(const QString& name, const QString& confirm, bool strict);
    Q_INVOKABLE void addBySession(const QString& sessionId, const QString& name, bool strict);
    Q_INVOKABLE void createBot(const QString& name);
    Q_INVOKABLE void renameBot(const QString& key, const QString& name);
    Q_INVOKABLE void setStrict(const QString& key, bool on);
    Q_INVOKABLE void removeBot(const QString& key);
    Q_INVOKABLE void revoke(const QString& tokenId);
    Q_INVOKABLE void setTokenBots(const QString& tokenId, const QStringList& botKeys);
    // Languages. The interface language switches at once, before it is stored.
    Q_INVOKABLE void setUiLang(const QString& lang);
    Q_INVOKABLE void setPhoneLang(const QString& lang);
    Q_INVOKABLE void setSiriLang(const QString& siriLang);
    Q_INVOKABLE void dismissLanguageSuggestion();
    Q_INVOKABLE void makeReplacements(bool consent);
    Q_INVOKABLE void giveSigningConsent();
    // Settings and the desktop.
    Q_INVOKABLE void setKeepAwake(bool on);
    Q_INVOKABLE void setShowMenuBar(bool on);
    Q_INVOKABLE void setAppearance(const QString& appearance);
    Q_INVOKABLE void setAppIcon(const QString& icon);
    Q_INVOKABLE void setLoginItem(bool on);
    Q_INVOKABLE void openLoginItemsSettings();
    Q_INVOKABLE void finishMacHints();
    Q_INVOKABLE void setUsageCounts(bool on);
    Q_INVOKABLE void setUpdateCheck(bool on);
    Q_INVOKABLE void openUpdate();
    // The earlier version's folder and the reset.
    Q_INVOKABLE void setImportKeep(const QString& tokenId, bool keep);
    Q_INVOKABLE void dismissImport();
    Q_INVOKABLE void reviewImport();
    Q_INVOKABLE void importLegacy();
    Q_INVOKABLE void resetEverything(bool removeKey);
    // Delivery.
    Q_INVOKABLE void install(const QString& tokenId);
    Q_INVOKABLE void makeCopy(const QString& tokenId, bool consent, bool replacing, bool otherAccount);
    Q_INVOKABLE void setInstallTarget(const QString& target);
    Q_INVOKABLE void reveal(const QString& tokenId);
    Q_INVOKABLE void addOnMac(const QString& tokenId);
    Q_INVOKABLE void tryOnMac(const QString& name);
    Q_INVOKABLE void showInShortcuts(const QString& name);
    Q_INVOKABLE void openShortcuts();
    Q_INVOKABLE void clearActivity();

signals:
    void attachedChanged();
    // Another model is shown, or none.
    void shownModelChanged();
    void trChanged();
    void phoneTrChanged();
    void loadedChanged();
    void pageChanged();
    void visitChanged();
    void windowNoteChanged();
    void placementChanged();
    void canSignChanged();
    void hasShortcutsAppChanged();
    void snapshotChanged();
    void statusChanged();
    void startFailedChanged();
    void prefsChanged();
    void loginItemChanged();
    void loginItemErrorChanged();
    void updateChanged();
    void progressChanged();
    void setUpChanged();
    void makeShortcutPageChanged();
    void asksUsageChanged();
    void canUndoRemoveKeyChanged();
    void buildChanged();
    void replacingChanged();
    void draftChanged();
    void renamedNoticeChanged();
    void libraryChanged();
    void canImportChanged();
    void offersImportChanged();
    void legacyFolderNameChanged();
    void legacyChanged();
    void importKeepChanged();
    void importingChanged();
    void resettingChanged();

private:
    void unlink();
    // Each copies from the model (or blanks without one) what one of its signals tells of.
    void showAll();
    void showTr();
    // `renewed`: the language whose texts were loaded anew.
    void showPhoneTr(std::optional<Lang> renewed);
    void showWindow();
    void showSnapshot();
    void showStatus();
    void showActivity();
    void showPrefs();
    void showLogin();
    void showSetup();
    void showBuilds();
    void showDraft();
    void showLibrary();
    void showImport();
    void showKey();
    void followAppearance();

    template <class T, class Signal>
    void set(T& field, T value, Signal signal)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit(this->*signal)();
    }
    // The model for an action; null, with a warning, without one.
    AppModel* actor(const char* action) const;

    AppModel* model_ = nullptr;  // cleared when the model is destroyed
    QList<QMetaObject::Connection> links_;

    TrView* tr_;
    TrView* phoneTr_;
    bool loaded_ = false;
    QString page_;
    int visit_ = 0;
    ToastListModel* toasts_;
    QString windowNote_;
    QString placement_;
    bool canSign_ = false;
    bool hasShortcutsApp_ = false;
    SnapshotValue snapshot_;
    BotListModel* bots_;
    TokenListModel* tokens_;
    TokenListModel* shortcuts_;
    StatusValue status_;
    bool startFailed_ = false;
    ActivityListModel* activity_;
    PrefsValue prefs_;
    QString loginItem_;
    QString loginItemError_;
    ReleaseValue update_;
    ProgressValue progress_;
    bool setUp_ = false;
    QString makeShortcutPage_;
    bool asksUsage_ = false;
    bool canUndoRemoveKey_ = false;
    BuildValue build_;
    BuildListModel* batch_;
    bool replacing_ = false;
    DraftValue draft_;
    NoticeValue renamedNotice_;
    QStringList library_;
    bool libraryRead_ = false;
    bool canImport_ = false;
    bool offersImport_ = false;
    QString legacyFolderName_;
    LegacyValue legacy_;
    ImportOfferListModel* importOffers_;
    QStringList importKeep_;
    bool importing_ = false;
    bool resetting_ = false;
};

} // namespace velmora
