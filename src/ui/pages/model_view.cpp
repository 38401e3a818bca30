/*
 * Mirrors one AppModel into the properties and list models that QML reads. attach() connects the
 * model's signals to show functions, which read the model afresh, or take blank values when model_
 * is null; the same functions therefore fill the view on attach and empty it on detach. Single
 * values go through set(), which emits only on a difference, while lists are handed to child
 * models that stay the same objects. model_ has to be switched before showAll() runs, since that
 * is what decides between real and blank values.
 */
#include "ui/pages/model_view.hpp"

#include <utility>

#include "ui/home_status.hpp"
#include "ui/kit/links.hpp"
#include "ui/kit/shared_instance.hpp"
#include "ui/kit/theme.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/qml_values.hpp"
#include "ui/raw_names.hpp"

namespace velmora {

namespace {

constexpr RawNames<LoginItemState, 3> loginItemNames{{"off", "on", "needsApproval"}};
constexpr RawNames<LoginItemError::Kind, 2> loginErrorNames{{"translocated", "failed"}};

// What the views show while no model is attached.
const Snapshot blankSnapshot{};

} // namespace

// The text objects and list models exist from the start, so QML has something to read before a
// model is attached. As children of the view they are deleted with it.
ModelView::ModelView(QObject* parent)
    : QObject(parent),
      tr_(new TrView(Tr{}, this)),
      phoneTr_(new TrView(Tr{}, this)),
      toasts_(new ToastListModel(this)),
      bots_(new BotListModel(this)),
      tokens_(new TokenListModel(this)),
      shortcuts_(new TokenListModel(this)),
      activity_(new ActivityListModel(this)),
      batch_(new BuildListModel(this)),
      importOffers_(new ImportOfferListModel(this))
{
}

ModelView::~ModelView() = default;

ModelView* ModelView::instance()
{
    return sharedInstance<ModelView>();
}

ModelView* ModelView::create(QQmlEngine*, QJSEngine*)
{
    return sharedForEngine<ModelView>();
}

QString ModelView::appVersion()
{
    return AppModel::appVersion();
}

void ModelView::attach(AppModel& model)
{
    // Read before unlink() clears model_. When one model replaces another, attached stays true and
    // only shownModelChanged() is emitted.
    const bool was = attached();
    unlink();
    model_ = &model;
    const auto on = [&](auto signal, auto slot) { links_ << connect(&model, signal, this, slot); };
    // destroyed is emitted from QObject's destructor, when the AppModel part is already gone. What
    // detach() runs must therefore not call the model; it drops the pointer before showing
    // anything.
    on(&QObject::destroyed, &ModelView::detach);
    on(&AppModel::darkAppearanceChanged, &ModelView::followAppearance);
    on(&AppModel::trChanged, &ModelView::showTr);
    on(&AppModel::loadedChanged, &ModelView::showWindow);
    on(&AppModel::pageChanged, &ModelView::showWindow);
    on(&AppModel::visitChanged, &ModelView::showWindow);
    on(&AppModel::toastsChanged, &ModelView::showWindow);
    on(&AppModel::snapshotChanged, &ModelView::showSnapshot);
    on(&AppModel::statusChanged, &ModelView::showStatus);
    on(&AppModel::startFailedChanged, &ModelView::showStatus);
    on(&AppModel::updateChanged, &ModelView::showStatus);
    on(&AppModel::activityChanged, &ModelView::showActivity);
    on(&AppModel::prefsChanged, &ModelView::showPrefs);
    on(&AppModel::loginItemChanged, &ModelView::showLogin);
    on(&AppModel::loginItemErrorChanged, &ModelView::showLogin);
    on(&AppModel::progressChanged, &ModelView::showSetup);
    on(&AppModel::setUpChanged, &ModelView::showSetup);
    on(&AppModel::makeShortcutPageChanged, &ModelView::showSetup);
    on(&AppModel::asksUsageChanged, &ModelView::showSetup);
    on(&AppModel::canUndoRemoveKeyChanged, &ModelView::showKey);
    on(&AppModel::buildChanged, &ModelView::showBuilds);
    on(&AppModel::batchChanged, &ModelView::showBuilds);
    on(&AppModel::replacingChanged, &ModelView::showBuilds);
    on(&AppModel::draftChanged, &ModelView::showDraft);
    on(&AppModel::renamedNoticeChanged, &ModelView::showDraft);
    on(&AppModel::libraryChanged, &ModelView::showLibrary);
    on(&AppModel::legacyChanged, &ModelView::showImport);
    on(&AppModel::importKeepChanged, &ModelView::showImport);
    on(&AppModel::importingChanged, &ModelView::showImport);
    on(&AppModel::resettingChanged, &ModelView::showImport);
    // The opener keeps a reference to the model, so it must not outlast the attachment; unlink()
    // removes it. The address is passed on fully encoded, with a space as %20 for example.
    Links::setOpener([&model](const QUrl& url) { model.openUrl(url.toString(QUrl::FullyEncoded).toStdString()); });
    followAppearance();
    showAll();
    if (!was)
        emit attachedChanged();
    emit shownModelChanged();
}

void ModelView::detach()
{
    const bool was = attached();
    unlink();
    // A call with nothing attached changes nothing and emits nothing.
    if (!was)
        return;
    // model_ is null by now, so this puts the blank values in place before the signals tell of
    // them.
    showAll();
    emit attachedChanged();
    emit shownModelChanged();
}

void ModelView::unlink()
{
    // A replaced model may live on; without this its signals would still run the show functions,
    // which read the new one.
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    // Tested before model_ is cleared, so the opener is removed only by a view that had set it,
    // and a first attach() does not touch it.
    if (model_)
        Links::setOpener({});
    model_ = nullptr;
}

void ModelView::followAppearance()
{
    // Without a model the theme keeps its last appearance. showAll() does not cover this, so
    // attach() calls it separately.
    if (model_)
        Theme::instance()->setDark(model_->darkAppearance());
}

void ModelView::showAll()
{
    // Another model's strings may differ in the same language: new text objects either way.
    showTr();
    // showTr() renewed the phone's texts only if they share the interface's language or their
    // language changed. With the interface in en and the phone staying in de, that call returns
    // early; naming de here replaces the phone's object too.
    showPhoneTr(model_ ? model_->phoneTr().lang : Lang::en);
    showWindow();
    showSnapshot();
    showStatus();
    showActivity();
    showPrefs();
    showLogin();
    showSetup();
    showKey();
    showBuilds();
    showDraft();
    showLibrary();
    showImport();
}

void ModelView::showTr()
{
    // The old object goes once the bindings that read it have moved to the new one.
    std::exchange(tr_, new TrView(model_ ? model_->tr() : Tr{}, this))->deleteLater();
    emit trChanged();
    // Naming the language just renewed makes the phone's object follow when both languages agree,
    // although its language is the same as before.
    showPhoneTr(tr_->tr().lang);
    set(windowNote_, model_ ? QmlValues::text(model_->windowNote()) : QString(), &ModelView::windowNoteChanged);
}

void ModelView::showPhoneTr(std::optional<Lang> renewed)
{
    // Without a model the phone takes the interface's texts, so tr_ must already hold its new
    // object, as it does when showTr() calls this.
    const Tr& phone = model_ ? model_->phoneTr() : tr_->tr();
    // The phone's texts are new when its language is, or when the texts of its language are.
    if (phone.lang == phoneTr_->tr().lang && renewed != phone.lang)
        return;
    std::exchange(phoneTr_, new TrView(phone, this))->deleteLater();
    emit phoneTrChanged();
}

// placement, canSign and hasShortcutsApp have no signal of their own connected in attach(); they
// are read again whenever one of the window's signals arrives.
void ModelView::showWindow()
{
    set(loaded_, model_ && model_->loaded(), &ModelView::loadedChanged);
    set(page_, model_ ? QmlValues::text(rawValue(model_->page())) : QString(), &ModelView::pageChanged);
    set(visit_, model_ ? int(model_->visit()) : 0, &ModelView::visitChanged);
    toasts_->show(model_ ? model_->toasts() : AppModel::ToastList{});
    set(placement_, model_ ? QmlValues::text(rawValue(model_->placement())) : QString(),
        &ModelView::placementChanged);
    set(canSign_, model_ && model_->canSign(), &ModelView::canSignChanged);
    set(hasShortcutsApp_, model_ && model_->hasShortcutsApp(), &ModelView::hasShortcutsAppChanged);
}

void ModelView::showSnapshot()
{
    const Snapshot& s = model_ ? model_->snapshot() : blankSnapshot;
    set(snapshot_, SnapshotValue::of(s), &ModelView::snapshotChanged);
    bots_->show(s.bots);
    tokens_->show(s.tokens);
    // Drawn from the same snapshot as tokens_, but narrowed to what ShortcutList::visible()
    // returns.
    shortcuts_->show(ShortcutList::visible(s.tokens));
    // No texts were reloaded, so the phone's object is replaced only if its language has changed.
    showPhoneTr(std::nullopt);
    // canImport and offersImport have no signal connected in attach(), so they are read again here
    // and in showPrefs().
    showImport();
}

void ModelView::showStatus()
{
    set(status_, StatusValue::of(model_ ? model_->status() : std::nullopt), &ModelView::statusChanged);
    set(startFailed_, model_ && model_->startFailed(), &ModelView::startFailedChanged);
    set(update_, ReleaseValue::of(model_ ? model_->update() : std::nullopt), &ModelView::updateChanged);
}

void ModelView::showActivity()
{
    activity_->show(model_ ? model_->activity() : AppModel::ActivityList{});
}

// The window note is read here as well as in showTr(), so it follows both a change of preferences
// and a change of language.
void ModelView::showPrefs()
{
    set(prefs_, PrefsValue::of(model_ ? model_->prefs() : AppPrefs{}), &ModelView::prefsChanged);
    set(windowNote_, model_ ? QmlValues::text(model_->windowNote()) : QString(), &ModelView::windowNoteChanged);
    showImport();
}

// An empty loginItem means that no model is attached, which is different from "off". An empty
// loginItemError stands for no error as well as for no model.
void ModelView::showLogin()
{
    set(loginItem_, model_ ? QmlValues::text(loginItemNames.of(model_->loginItem())) : QString(),
        &ModelView::loginItemChanged);
    const auto error = model_ ? model_->loginItemError() : std::nullopt;
    set(loginItemError_, error ? QmlValues::text(loginErrorNames.of(*error)) : QString(),
        &ModelView::loginItemErrorChanged);
}

void ModelView::showSetup()
{
    set(progress_, model_ ? ProgressValue::of(model_->progress()) : ProgressValue{}, &ModelView::progressChanged);
    set(setUp_, model_ && model_->setUp(), &ModelView::setUpChanged);
    set(makeShortcutPage_, model_ ? QmlValues::text(rawValue(model_->makeShortcutPage())) : QString(),
        &ModelView::makeShortcutPageChanged);
    set(asksUsage_, model_ && model_->asksUsage(), &ModelView::asksUsageChanged);
}

void ModelView::showKey()
{
    set(canUndoRemoveKey_, model_ && model_->canUndoRemoveKey(), &ModelView::canUndoRemoveKeyChanged);
}

void ModelView::showBuilds()
{
    set(build_, BuildValue::of(model_ ? model_->build() : std::nullopt), &ModelView::buildChanged);
    batch_->show(model_ ? model_->batch() : AppModel::BuildList{});
    set(replacing_, model_ && model_->replacing(), &ModelView::replacingChanged);
}

void ModelView::showDraft()
{
    set(draft_, DraftValue::of(model_ ? model_->draft() : std::nullopt), &ModelView::draftChanged);
    set(renamedNotice_, NoticeValue::of(model_ ? model_->renamedNotice() : std::nullopt),
        &ModelView::renamedNoticeChanged);
}

void ModelView::showLibrary()
{
    // A library not yet read and one read as empty both give an empty list, and only libraryRead_
    // tells them apart. Going from the first to the second leaves the list equal but must still be
    // announced, so both are compared.
    const auto names = model_ ? model_->library() : std::nullopt;
    const QStringList list = names ? QmlValues::texts(*names) : QStringList();
    if (list == library_ && names.has_value() == libraryRead_)
        return;
    // The two properties share one signal, so both fields are set before it; a binding then cannot
    // see the new list with the old flag.
    library_ = list;
    libraryRead_ = names.has_value();
    emit libraryChanged();
}

void ModelView::showImport()
{
    set(canImport_, model_ && model_->canImport(), &ModelView::canImportChanged);
    set(offersImport_, model_ && model_->offersImport(), &ModelView::offersImportChanged);
    set(legacyFolderName_, model_ ? QmlValues::text(model_->legacyFolderName()) : QString(),
        &ModelView::legacyFolderNameChanged);
    // The conditional yields a temporary optional, which the const reference keeps alive to the
    // end of the function.
    const auto& legacy = model_ ? model_->legacy() : std::nullopt;
    set(legacy_, LegacyValue::of(legacy), &ModelView::legacyChanged);
    importOffers_->show(legacy ? LegacyImport::offers(*legacy) : std::vector<LegacyImport::Offer>{},
                        model_ ? model_->importKeep() : AppModel::IdSet{});
    // The same ids the offer rows were just given, as a string list that set() can compare as one
    // value.
    QStringList keep;
    if (model_)
        for (const auto& id : model_->importKeep())
            keep << QmlValues::text(id);
    set(importKeep_, keep, &ModelView::importKeepChanged);
    set(importing_, model_ && model_->importing(), &ModelView::importingChanged);
    set(resetting_, model_ && model_->resetting(), &ModelView::resettingChanged);
}

} // namespace velmora
