/*
 * Copies a snapshot's single values into a gadget that QML can read, turning strings, codes and
 * the login state into QString.
 */
#include "ui/pages/snapshot_value.hpp"

#include "ui/pages/qml_values.hpp"
#include "ui/raw_names.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

namespace {

constexpr RawNames<LoginStatus, 4> loginNames{{"none", "usable", "otherBackend", "unreadable"}};

} // namespace

SnapshotValue SnapshotValue::of(const Snapshot& s)
{
    using QmlValues::text;
    // Values go by position, so their order must follow the header's members; two swapped strings
    // would still compile.
    return SnapshotValue{text(s.siriLang),    text(s.siriLangBefore), text(code(s.phoneLang)),
                         s.appleSigning,      text(s.gatewayURL),     s.usageCounts,
                         s.usageAsked,        s.updateCheck,          text(loginNames.of(s.login)),
                         CredentialValue::of(s.credential)};
}

} // namespace velmora
