/*
 * Converts a Shortcut draft for the pages; without a draft the result is a default value,
 * otherwise its first field is true.
 */
#include "ui/pages/draft_value.hpp"

#include "ui/model/model_types.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

DraftValue DraftValue::of(const std::optional<ShortcutDraft>& d)
{
    using QmlValues::text;
    if (!d)
        return {};
    return DraftValue{true, text(d->bot), text(d->replaces), d->entry, text(d->siriLang), d->conversation};
}

} // namespace velmora
