/*
 * Chooses a button's label, availability and indicator from its titles and phase. The free
 * functions hold the rules on standard types; StatefulRules converts its Qt fields through
 * titlesValue and phaseValue on each read and passes them on. Results are not stored, so one
 * changed signal can stand for them all.
 */
#include "ui/kit/stateful_rules.hpp"

namespace velmora {

namespace StatefulButtonRules {

std::string label(const Titles& titles, ButtonPhase::Phase phase)
{
    switch (phase) {
    case ButtonPhase::Busy:
        // An optional holding an empty string would still win here, which is why given turns empty
        // titles into nullopt.
        return titles.busy.value_or(titles.title);
    case ButtonPhase::Done:
        return titles.done.value_or(titles.title);
    case ButtonPhase::Failed:
        return titles.failed.value_or(titles.title);
    case ButtonPhase::Idle:
        break;
    }
    return titles.title;
}

bool enabled(ButtonPhase::Phase phase, bool disabled)
{
    return !disabled && phase != ButtonPhase::Busy;
}

Indicator indicator(ButtonPhase::Phase phase)
{
    switch (phase) {
    case ButtonPhase::Busy:
        return Indicator::spinner;
    case ButtonPhase::Done:
        return Indicator::checkmark;
    default:
        return Indicator::none;
    }
}

std::vector<std::string> present(const Titles& titles)
{
    // The normal title is listed even when empty, since the other labels fall back to it.
    std::vector<std::string> out{titles.title};
    for (const auto* t : {&titles.busy, &titles.done, &titles.failed}) {
        if (*t)
            out.push_back(**t);
    }
    return out;
}

} // namespace StatefulButtonRules

namespace {

std::optional<std::string> given(const QString& s)
{
    return s.isEmpty() ? std::nullopt : std::optional<std::string>(s.toStdString());
}

} // namespace

StatefulButtonRules::Titles StatefulRules::titlesValue() const
{
    return {title_.toStdString(), given(busy_), given(done_), given(failed_)};
}

ButtonPhase::Phase StatefulRules::phaseValue() const
{
    // QML may set any int. The range is checked before the cast, so -1, for example, acts as Idle;
    // this relies on Idle being the lowest phase and Failed the highest.
    if (phase_ < ButtonPhase::Idle || phase_ > ButtonPhase::Failed)
        return ButtonPhase::Idle;
    return ButtonPhase::Phase(phase_);
}

QString StatefulRules::label() const
{
    return QString::fromStdString(StatefulButtonRules::label(titlesValue(), phaseValue()));
}

bool StatefulRules::enabled() const
{
    return StatefulButtonRules::enabled(phaseValue(), disabled_);
}

bool StatefulRules::spinner() const
{
    return StatefulButtonRules::indicator(phaseValue()) == StatefulButtonRules::Indicator::spinner;
}

bool StatefulRules::checkmark() const
{
    return StatefulButtonRules::indicator(phaseValue()) == StatefulButtonRules::Indicator::checkmark;
}

QStringList StatefulRules::titles() const
{
    QStringList out;
    for (const auto& t : StatefulButtonRules::present(titlesValue()))
        out << QString::fromStdString(t);
    return out;
}

} // namespace velmora
