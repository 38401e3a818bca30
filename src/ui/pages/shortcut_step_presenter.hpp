#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/keyed_list_model.hpp"
#include "ui/pages/presenter.hpp"
#include "ui/pages/shortcut_step_rules.hpp"

namespace velmora {

// The Shortcut page's state: the user's choices, the preview of the Shortcut they describe (asked
// for again whenever what it depends on changes, after a short pause once one is shown) and the
// make button. A page shows one presenter from its first frame to its last; a result that comes
// for inputs changed meanwhile, or after the page went, is dropped.
class ShortcutStepPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The choices.
    Q_PROPERTY(bool entry READ entry NOTIFY changed)
    Q_PROPERTY(QString bot READ bot NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(bool conversation READ conversation WRITE setConversation NOTIFY changed)
    Q_PROPERTY(bool optionsOpen READ optionsOpen WRITE setOptionsOpen NOTIFY changed)
    // The Siri language shown: the chosen one, else the gateway's.
    Q_PROPERTY(QString langValue READ langValue NOTIFY changed)
    // The replaced Shortcut's id, or "none".
    Q_PROPERTY(QString replacesValue READ replacesValue NOTIFY changed)

    // What the page shows of them.
    // The bot picker ({value, label} per bot), shown for one bot among two or more.
    Q_PROPERTY(bool showsBotPicker READ showsBotPicker NOTIFY changed)
    Q_PROPERTY(QVariantList botOptions READ botOptions NOTIFY changed)
    Q_PROPERTY(QVariantList langOptions READ langOptions CONSTANT)
    // {value, label} of "none" and of each Shortcut the new one may replace; empty when none may be.
    Q_PROPERTY(QVariantList replaceOptions READ replaceOptions NOTIFY changed)
    // The entry list; roles key name ticked enabled number.
    Q_PROPERTY(velmora::KeyedListModel* entryBots READ entryBots CONSTANT)
    // An entry Shortcut without any bot.
    Q_PROPERTY(bool noEntryBots READ noEntryBots NOTIFY changed)

    // The stored preview (shown while a newer one loads).
    // Its exchange; roles user text first (the opening line said to Siri).
    Q_PROPERTY(velmora::KeyedListModel* exchange READ exchange CONSTANT)
    // Its lines' words in order, one a line (what accessibility reads of the exchange).
    Q_PROPERTY(QString exchangeText READ exchangeText NOTIFY changed)
    // Its blocking problems; roles code text.
    Q_PROPERTY(velmora::KeyedListModel* problems READ problems CONSTANT)
    Q_PROPERTY(QList<QString> numberOnly READ numberOnly NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool phraseError READ phraseError NOTIFY changed)
    // The hint of the first advice ("" for none) and the name it offers ("" for none).
    Q_PROPERTY(QString hintKey READ hintKey NOTIFY changed)
    Q_PROPERTY(QString hintAlternative READ hintAlternative NOTIFY changed)
    // Other names to pick, when there is no hint.
    Q_PROPERTY(QList<QString> alternatives READ alternatives NOTIFY changed)
    // The error of the last failed preview; "" for none.
    Q_PROPERTY(QString previewError READ previewError NOTIFY changed)

    // The make button.
    Q_PROPERTY(bool canMake READ canMake NOTIFY changed)
    Q_PROPERTY(int phase READ phase NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString failedKey READ failedKey NOTIFY changed)
    // Making will ask for the consent to sign (not given yet, and there is a way to sign).
    Q_PROPERTY(bool asksConsent READ asksConsent NOTIFY changed)

public:
    explicit ShortcutStepPresenter(QObject* parent = nullptr);

    bool entry() const { return choices_.entry; }
    QString bot() const { return QString::fromStdString(choices_.bot); }
    QString name() const { return QString::fromStdString(choices_.name); }
    void setName(const QString& name);
    QString url() const { return QString::fromStdString(choices_.url); }
    void setUrl(const QString& url);
    bool conversation() const { return choices_.conversation; }
    void setConversation(bool on);
    bool optionsOpen() const { return optionsOpen_; }
    void setOptionsOpen(bool open);
    QString langValue() const { return shown_.langValue; }
    QString replacesValue() const { return shown_.replacesValue; }
    bool showsBotPicker() const { return shown_.showsBotPicker; }
    QVariantList botOptions() const { return shown_.botOptions; }
    static QVariantList langOptions();
    QVariantList replaceOptions() const { return shown_.replaceOptions; }
    KeyedListModel* entryBots() const { return entryBots_; }
    bool noEntryBots() const { return shown_.noEntryBots; }
    KeyedListModel* exchange() const { return exchange_; }
    QString exchangeText() const { return shown_.exchangeText; }
    KeyedListModel* problems() const { return problems_; }
    QStringList numberOnly() const { return shown_.numberOnly; }
    QString placeholder() const { return shown_.placeholder; }
    bool phraseError() const { return shown_.phraseError; }
    QString hintKey() const { return shown_.hintKey; }
    QString hintAlternative() const { return shown_.hintAlternative; }
    QStringList alternatives() const { return shown_.alternatives; }
    QString previewError() const { return shown_.previewError; }
    bool canMake() const { return shown_.canMake; }
    int phase() const { return phase_; }
    QString titleKey() const { return shown_.titleKey; }
    QString failedKey() const { return shown_.failedKey; }
    bool asksConsent() const { return shown_.asksConsent; }

    // Choices from the page's controls.
    Q_INVOKABLE void chooseKind(bool entry);
    Q_INVOKABLE void chooseBot(const QString& key);
    Q_INVOKABLE void chooseLang(const QString& siriLang);
    Q_INVOKABLE void chooseReplaces(const QString& value);
    Q_INVOKABLE void tick(const QString& key, bool on);
    // Makes the Shortcut (signing consent on the way) unless the button is disabled.
    Q_INVOKABLE void make();
    // Return in the phrase field: makes only when the button could and nothing is left to consent to.
    Q_INVOKABLE void submit();

    const ShortcutChoices& choices() const { return choices_; }
    // Previews asked of the model so far.
    int previewsAsked() const { return previewsAsked_; }

signals:
    void changed();
    // A Shortcut was made and its "made" has shown: the page's host may move on.
    void built();

protected:
    void modelChanged() override;

private:
    struct Stored {
        std::string key;
        ShortcutPreview value;
    };
    // What the page reads, compared before and after each change.
    struct Shown {
        ShortcutChoices choices;
        QString langValue;
        QString replacesValue;
        bool showsBotPicker = false;
        QVariantList botOptions;
        QVariantList replaceOptions;
        bool noEntryBots = false;
        QString exchangeText;
        QStringList numberOnly;
        QString placeholder;
        bool phraseError = false;
        QString hintKey;
        QString hintAlternative;
        QStringList alternatives;
        QString previewError;
        bool canMake = false;
        QString titleKey;
        QString failedKey;
        bool asksConsent = false;
        bool operator==(const Shown&) const = default;
    };

    void setChoices(ShortcutChoices next);
    // Works out what is shown and tells of a change; starts a new preview when its key changed.
    void update();
    Shown work() const;
    std::string currentKey() const;
    // Drops a running preview and starts the one for the current key.
    void restartPreview();
    void loadPreview();
    void setPhase(ButtonPhase::Phase phase);

    ShortcutChoices choices_;
    std::optional<Stored> preview_;
    std::optional<std::string> previewError_;
    ButtonPhase::Phase phase_ = ButtonPhase::Idle;
    bool optionsOpen_ = false;
    Shown shown_;
    std::vector<BotView> bots_;  // the snapshot's bots last seen

    std::optional<std::string> taskKey_;  // the key the running preview is for
    std::uint64_t generation_ = 0;        // a preview's answer counts only in its own generation
    int previewsAsked_ = 0;
    QTimer debounce_;
    QTimer done_;

    KeyedListModel* entryBots_;
    KeyedListModel* exchange_;
    KeyedListModel* problems_;
};

} // namespace velmora
