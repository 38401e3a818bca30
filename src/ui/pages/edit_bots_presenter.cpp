/*
 * Keeps the set of ticked keys while the sheet is open and derives from it what the sheet shows.
 * begin() fills the set from the token, tick() changes it, and both end in show(), as does each
 * snapshot change, so the rows, numbers and warnings follow from one place. save() hands the
 * derived list to the model and reports the end through signals.
 */
#include "ui/pages/edit_bots_presenter.hpp"

#include "core/conversation/chooser.hpp"
#include "ui/model/app_model.hpp"
#include "ui/model/bridge.hpp"
#include "ui/pages/edit_bots_rules.hpp"
#include "ui/pages/page_task.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

namespace {

// The chooser's word lists take a while to build the first time: on a worker, never here.
UiTask<void> prepareChooser()
{
    co_await onWorker(nullptr, [] { Chooser::prepare(); });
}

} // namespace

EditBotsPresenter::EditBotsPresenter(QObject* parent) : Presenter(parent), rows_(new EditBotListModel(this))
{
    watch({&AppModel::snapshotChanged});
}

void EditBotsPresenter::setTokenId(const QString& id)
{
    // The same id does not start again, so a sheet opened twice for one token needs begin() to
    // drop its earlier ticks.
    if (id == tokenId_)
        return;
    tokenId_ = id;
    emit tokenIdChanged();
    begin();
}

void EditBotsPresenter::begin()
{
    const AppModel* m = model();
    const TokenView* token = m ? m->snapshot().token(tokenId_.toStdString()) : nullptr;
    // An unknown token, or no model, starts with nothing ticked.
    picked_ = token ? EditBotsRules::startPicked(*token, m->snapshot()) : std::set<std::string>{};
    show();
}

void EditBotsPresenter::modelChanged()
{
    show();
}

QStringList EditBotsPresenter::chosen() const
{
    return QmlValues::texts(chosen_);
}

bool EditBotsPresenter::canSave() const
{
    return EditBotsRules::canSave(chosen_, saving_);
}

void EditBotsPresenter::tick(const QString& key, bool on)
{
    const std::string k = key.toStdString();
    if (on == picked_.contains(k))
        return;
    // The box is known to be clear here, hence the false. With nine bots chosen a tenth tick ends
    // here and leaves the set as it was.
    if (on && !EditBotsRules::canTick(false, chosen_.size()))
        return;
    if (on)
        picked_.insert(k);
    else
        picked_.erase(k);
    show();
}

void EditBotsPresenter::show()
{
    static const Snapshot none;
    const AppModel* m = model();
    const Snapshot& s = m ? m->snapshot() : none;
    const TokenView* token = m ? m->snapshot().token(tokenId_.toStdString()) : nullptr;
    rows_->show(s.bots, picked_);
    auto chosen = EditBotsRules::chosen(s.bots, picked_);
    // A token that left the snapshot keeps its name while the sheet closes.
    QString label = token ? QmlValues::text(token->label) : label_;
    QStringList numberOnly;
    // Warnings stay empty until the tables exist. preparing_ keeps further calls from starting a
    // second build, and the end of the first calls show() again to fill them in.
    if (Chooser::prepared()) {
        numberOnly = QmlValues::texts(EditBotsRules::numberOnly(chosen, s, token ? token->siriLang : std::string()));
    } else if (!preparing_ && token) {
        preparing_ = true;
        follow(this, prepareChooser(), [this] {
            preparing_ = false;
            show();
        });
    }
    // Guards only the signal for the properties; the rows were already handed to their own model
    // above.
    if (chosen == chosen_ && label == label_ && numberOnly == numberOnly_)
        return;
    chosen_ = std::move(chosen);
    label_ = std::move(label);
    numberOnly_ = std::move(numberOnly);
    emit changed();
}

void EditBotsPresenter::save()
{
    AppModel* m = model();
    if (!m || !canSave())
        return;
    // Set before the call, so canSave() refuses a second save while this one runs. What is stored
    // is chosen_, not picked_, which may still hold the key of a bot removed since the opening.
    saving_ = true;
    emit changed();
    follow(
        this, m->setTokenBots(tokenId_.toStdString(), chosen_),
        [this](bool stored) {
            // Cleared whether or not the choice was stored; without a store the sheet keeps its
            // ticks and can save again.
            saving_ = false;
            emit changed();
            if (stored)
                emit saved();
        },
        [this](std::exception_ptr) {
            // A thrown error ends like a refused store: no saved signal.
            saving_ = false;
            emit changed();
        });
}

} // namespace velmora
