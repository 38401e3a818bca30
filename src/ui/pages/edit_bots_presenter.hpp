#pragma once

#include <set>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/edit_bot_list_model.hpp"
#include "ui/pages/presenter.hpp"

namespace velmora {

// The sheet that chooses which bots the entry Shortcut `tokenId` offers: the ticked bots (the
// token's, at the opening), their numbers, the warnings, and the save. See EditBotsRules.
class EditBotsPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString tokenId READ tokenId WRITE setTokenId NOTIFY tokenIdChanged)
    // The Shortcut's name, under the title.
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // One row for each configured bot.
    Q_PROPERTY(velmora::EditBotListModel* rows READ rows CONSTANT)
    // The keys that a save stores, in the bot list's order.
    Q_PROPERTY(QStringList chosen READ chosen NOTIFY changed)
    // Nothing is chosen: the danger callout shows and Save cannot run.
    Q_PROPERTY(bool noneChosen READ noneChosen NOTIFY changed)
    // Names of chosen bots that can only be picked by their number, one warning each.
    Q_PROPERTY(QStringList numberOnly READ numberOnly NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // A save runs.
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    explicit EditBotsPresenter(QObject* parent = nullptr);

    QString tokenId() const { return tokenId_; }
    void setTokenId(const QString& id);
    QString label() const { return label_; }
    EditBotListModel* rows() const { return rows_; }
    QStringList chosen() const;
    bool noneChosen() const { return chosen_.empty(); }
    QStringList numberOnly() const { return numberOnly_; }
    bool canSave() const;
    bool saving() const { return saving_; }

    // Starts again from the token's bots (each time the sheet opens).
    Q_INVOKABLE void begin();
    // Ticks or clears a bot's box; a tick past the limit is refused.
    Q_INVOKABLE void tick(const QString& key, bool on);
    // Stores the choice; `saved` once the model has stored it. Nothing while it cannot run.
    Q_INVOKABLE void save();

signals:
    void tokenIdChanged();
    void changed();
    // The model stored the choice: the sheet closes.
    void saved();

protected:
    void modelChanged() override;

private:
    void show();

    QString tokenId_;
    std::set<std::string> picked_;
    std::vector<std::string> chosen_;
    QString label_;
    QStringList numberOnly_;
    bool saving_ = false;
    bool preparing_ = false;  // the chooser's tables are being built
    EditBotListModel* rows_;
};

} // namespace velmora
