#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/badge_style.hpp"

// The kit's small enumerations as QML names them (BadgeStyle.Success, ButtonPhase.Busy,
// Verdict.Yes, FieldState.Error). Each QML value keeps the C++ order.
namespace velmora {

// The five tones of badges and callouts (velmora::BadgeStyle, in its order).
namespace BadgeStyles {
Q_NAMESPACE
QML_NAMED_ELEMENT(BadgeStyle)
enum Style { Success, Danger, Neutral, Warning, Info };
Q_ENUM_NS(Style)

// The tone of a QML value; an out-of-range value is neutral.
BadgeStyle from(int style);
int to(BadgeStyle style);
} // namespace BadgeStyles

// The phase of a stateful button's action, held by its page.
namespace ButtonPhase {
Q_NAMESPACE
QML_ELEMENT
enum Phase { Idle, Busy, Done, Failed };
Q_ENUM_NS(Phase)
} // namespace ButtonPhase

// A condition that is good, not good, or not decided yet (a status dot's optional Boolean).
namespace Verdict {
Q_NAMESPACE
QML_ELEMENT
enum Value { Unknown, Yes, No };
Q_ENUM_NS(Value)
} // namespace Verdict

// The validation look of a field, set by its caller.
namespace FieldState {
Q_NAMESPACE
QML_ELEMENT
enum State { Normal, Error, Success };
Q_ENUM_NS(State)
} // namespace FieldState

} // namespace velmora
