/*
 * Converts a made Shortcut, or the lack of one, into the value the pages read.
 */
#include "ui/pages/build_value.hpp"

#include "ui/model/model_types.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

BuildValue BuildValue::of(const ShortcutBuild& b)
{
    using QmlValues::text;
    // Filled by position, in the order the fields are declared. The last flag tells an empty end
    // word from none.
    return BuildValue{true,         text(b.tokenId), text(b.name),     b.isSigned,      QmlValues::texts(b.steps),
                      text(b.host), text(b.say),     text(b.prompt), text(b.endWord), b.endWord.has_value()};
}

BuildValue BuildValue::of(const std::optional<ShortcutBuild>& build)
{
    return build ? of(*build) : BuildValue{};
}

} // namespace velmora
