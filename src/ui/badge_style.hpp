#pragma once

namespace velmora {

// The style of a badge or callout.
enum class BadgeStyle { success, danger, neutral, warning, info };

} // namespace velmora
