#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/kit_enums.hpp"

namespace velmora {

// The stateful button's titles and what its phase makes of them.
namespace StatefulButtonRules {

struct Titles {
    std::string title;
    std::optional<std::string> busy;
    std::optional<std::string> done;
    std::optional<std::string> failed;
};

enum class Indicator { none, spinner, checkmark };

// The phase's own title when it has one, else the normal title.
std::string label(const Titles& titles, ButtonPhase::Phase phase);
// Clicks are refused while busy and whenever the caller says so.
bool enabled(ButtonPhase::Phase phase, bool disabled);
// A spinner while busy, a checkmark when done, nothing otherwise.
Indicator indicator(ButtonPhase::Phase phase);
// The titles that are given, in the order title, busy, done, failed: the button is as wide as
// the widest of them.
std::vector<std::string> present(const Titles& titles);

} // namespace StatefulButtonRules

// The rules for QML. An empty busy, done or failed title counts as none.
class StatefulRules : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString busyTitle READ busyTitle WRITE setBusyTitle NOTIFY changed)
    Q_PROPERTY(QString doneTitle READ doneTitle WRITE setDoneTitle NOTIFY changed)
    Q_PROPERTY(QString failedTitle READ failedTitle WRITE setFailedTitle NOTIFY changed)
    Q_PROPERTY(int phase READ phase WRITE setPhase NOTIFY changed)
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool spinner READ spinner NOTIFY changed)
    Q_PROPERTY(bool checkmark READ checkmark NOTIFY changed)
    Q_PROPERTY(QStringList titles READ titles NOTIFY changed)

public:
    explicit StatefulRules(QObject* parent = nullptr) : QObject(parent) {}

    QString title() const { return title_; }
    QString busyTitle() const { return busy_; }
    QString doneTitle() const { return done_; }
    QString failedTitle() const { return failed_; }
    int phase() const { return phase_; }
    bool disabled() const { return disabled_; }
    void setTitle(const QString& v) { set(title_, v); }
    void setBusyTitle(const QString& v) { set(busy_, v); }
    void setDoneTitle(const QString& v) { set(done_, v); }
    void setFailedTitle(const QString& v) { set(failed_, v); }
    void setPhase(int v) { set(phase_, v); }
    void setDisabled(bool v) { set(disabled_, v); }

    QString label() const;
    bool enabled() const;
    bool spinner() const;
    bool checkmark() const;
    QStringList titles() const;

signals:
    void changed();

private:
    template <class T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    StatefulButtonRules::Titles titlesValue() const;
    ButtonPhase::Phase phaseValue() const;

    QString title_, busy_, done_, failed_;
    int phase_ = ButtonPhase::Idle;
    bool disabled_ = false;
};

} // namespace velmora
