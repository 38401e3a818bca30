#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/housekeeping/ts_import.hpp"

namespace velmora {

// What an import of the earlier version's folder would bring, as the import card counts it.
namespace LegacyImport {

// A token the user may keep working: open, without a session, its bot among the bots brought.
struct Offer {
    std::string id;
    std::string label;
    std::string botName;

    bool operator==(const Offer&) const = default;
};

// The tokens not retired, in the folder's order.
std::vector<TSImport::Preview::Token> openTokens(const TSImport::Preview& preview);
// The open tokens without a session whose bot the folder names, in the same order.
std::vector<Offer> offers(const TSImport::Preview& preview);

} // namespace LegacyImport

// The earlier version's folder as the import card shows it; `present` is false when there is
// nothing to import.
struct LegacyValue {
    Q_GADGET
    QML_VALUE_TYPE(legacyValue)

    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(int bots MEMBER bots CONSTANT)
    Q_PROPERTY(int shortcuts MEMBER shortcuts CONSTANT)
    Q_PROPERTY(bool hasKey MEMBER hasKey CONSTANT)

public:
    bool present = false;
    int bots = 0;       // the bots it names
    int shortcuts = 0;  // its open tokens
    bool hasKey = false;

    static LegacyValue of(const std::optional<TSImport::Preview>& preview);
    bool operator==(const LegacyValue&) const = default;
};

} // namespace velmora
