/*
 * Reduces a preview of the earlier version's folder to what the import card needs: the open
 * tokens, those of them that can be offered, and the counts. Offers and the shortcut count both
 * start from openTokens(), so a retired token reaches neither.
 */
#include "ui/pages/legacy_value.hpp"

#include <algorithm>

namespace velmora {

std::vector<TSImport::Preview::Token> LegacyImport::openTokens(const TSImport::Preview& preview)
{
    std::vector<TSImport::Preview::Token> out;
    std::copy_if(preview.tokens.begin(), preview.tokens.end(), std::back_inserter(out),
                 [](const auto& t) { return t.state != "retired"; });
    return out;
}

std::vector<LegacyImport::Offer> LegacyImport::offers(const TSImport::Preview& preview)
{
    std::vector<Offer> out;
    for (const auto& t : openTokens(preview)) {
        if (!t.sessionless)
            continue;
        // A token whose bot key matches none of the preview's bots is left out, since an offer
        // carries the bot's name.
        const auto bot = std::find_if(preview.bots.begin(), preview.bots.end(), [&](const Bot& b) { return b.key == t.bot; });
        if (bot != preview.bots.end())
            out.push_back({t.id, t.label, bot->name});
    }
    return out;
}

LegacyValue LegacyValue::of(const std::optional<TSImport::Preview>& preview)
{
    if (!preview)
        return {};
    return LegacyValue{true, int(preview->bots.size()), int(LegacyImport::openTokens(*preview).size()),
                       preview->hasKey};
}

} // namespace velmora
