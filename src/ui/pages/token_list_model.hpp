#pragma once

#include <vector>

#include "ui/pages/keyed_list_model.hpp"

namespace velmora {

struct TokenView;

// Issued Shortcut tokens by id, in the order given. Roles: id, bots (the granted bot keys), bot
// (the first, "" for none), state ("pending", "active", "retired"), label, siriLang, kind ("ask",
// "probe", "lab"), mode ("single", "conversation", "entry", "legacy"; "" for none), createdAt,
// activatedAt, replaces, hasFile, builtFor, usedAt, answeredHereAt, answeredElsewhereAt,
// otherAccount. Times are ms since 1970, -1 for none; absent texts are "".
class TokenListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.tokens or ModelView.shortcuts")

public:
    explicit TokenListModel(QObject* parent = nullptr);
    void show(const std::vector<TokenView>& tokens);
};

} // namespace velmora
