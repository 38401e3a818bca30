#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/home_status.hpp"
#include "ui/pages/home_rules.hpp"
#include "ui/pages/presenter.hpp"

namespace velmora {

// One status tile as the home page draws it. `mark` is "ok", "problem" or "neutral".
struct TileValue {
    Q_GADGET
    QML_VALUE_TYPE(tileValue)

    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString mark MEMBER mark CONSTANT)
    Q_PROPERTY(QString markSymbol MEMBER markSymbol CONSTANT)
    Q_PROPERTY(QString fix MEMBER fix CONSTANT)
    Q_PROPERTY(QString stacked MEMBER stacked CONSTANT)

public:
    QString value;
    QString mark = QStringLiteral("neutral");
    QString markSymbol;
    QString fix;  // "" for none
    QString stacked;  // "" when the value has no parts to stack

    static TileValue of(const TileState& state);
    bool operator==(const TileValue&) const = default;
};

// The home page's state: the gateway's status line, the three tiles and which notices show, as
// the model's status, snapshot, preferences and activity give them; and the page's actions.
class HomePresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The status line: its text key, its dot, whether a tap leads somewhere (the link pointer),
    // its tooltip's key ("" for none), and whether "startAgain" shows beside it.
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(bool dotLive READ dotLive NOTIFY changed)
    Q_PROPERTY(bool dotFailed READ dotFailed NOTIFY changed)
    Q_PROPERTY(bool statusLink READ statusLink NOTIFY changed)
    Q_PROPERTY(QString statusTooltipKey READ statusTooltipKey NOTIFY changed)
    Q_PROPERTY(bool startAgainShown READ startAgainShown NOTIFY changed)
    // The tiles: API key, Shortcuts, last answer.
    Q_PROPERTY(velmora::TileValue keyTile READ keyTile NOTIFY changed)
    Q_PROPERTY(velmora::TileValue shortcutsTile READ shortcutsTile NOTIFY changed)
    Q_PROPERTY(velmora::TileValue lastTile READ lastTile NOTIFY changed)
    // The activity list has records: the last-answer tile leads to it.
    Q_PROPERTY(bool hasActivity READ hasActivity NOTIFY changed)
    // The notices in their order, and the keep-awake warning's button.
    Q_PROPERTY(bool showsUsage READ showsUsage NOTIFY changed)
    Q_PROPERTY(bool showsAwake READ showsAwake NOTIFY changed)
    Q_PROPERTY(bool offersTurnOn READ offersTurnOn NOTIFY changed)
    Q_PROPERTY(bool showsTexts READ showsTexts NOTIFY changed)
    Q_PROPERTY(bool showsMacHints READ showsMacHints NOTIFY changed)

public:
    explicit HomePresenter(QObject* parent = nullptr);

    QString statusKey() const { return QString::fromStdString(line_.textKey); }
    bool dotLive() const { return line_.live; }
    bool dotFailed() const { return line_.failed; }
    bool statusLink() const { return line_.link; }
    QString statusTooltipKey() const { return QString::fromStdString(line_.tooltipKey); }
    bool startAgainShown() const { return line_.startAgain; }
    TileValue keyTile() const { return TileValue::of(keyTile_); }
    TileValue shortcutsTile() const { return TileValue::of(shortcutsTile_); }
    TileValue lastTile() const { return TileValue::of(lastTile_); }
    bool hasActivity() const { return hasActivity_; }
    bool showsUsage() const { return notices_.usage; }
    bool showsAwake() const { return notices_.awake; }
    bool offersTurnOn() const { return notices_.awakeTurnOn; }
    bool showsTexts() const { return notices_.texts; }
    bool showsMacHints() const { return notices_.macHints; }

    // Starts the gateway, then refreshes; a second press while a start runs is harmless.
    Q_INVOKABLE void startAgain();
    // The page a tap on the status line leads to, read now: the first open setup step not done
    // while setup is unfinished; "" otherwise.
    Q_INVOKABLE QString statusTarget() const;
    // The page a tap on the Shortcuts tile leads to.
    Q_INVOKABLE QString shortcutsTarget() const;

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    HomeRules::StatusLine line_ = HomeRules::statusLine({});
    TileState keyTile_;
    TileState shortcutsTile_;
    TileState lastTile_;
    bool hasActivity_ = false;
    HomeRules::Notices notices_;
};

} // namespace velmora
