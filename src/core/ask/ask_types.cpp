/*
 * Defines when two requests count as the same question.
 */
#include "core/ask/ask_types.hpp"

namespace velmora {

bool AskRequest::operator==(const AskRequest& other) const
{
    // Defaulting would delete this operator, as std::function has no equality; list new fields by
    // hand.
    return botKey == other.botKey && sessionId == other.sessionId && text == other.text && lang == other.lang
        && test == other.test && turn == other.turn && waitIdleMs == other.waitIdleMs;
}

} // namespace velmora
