/*
 * Reduces the credential to its source and access as texts, with no key among them.
 */
#include "ui/pages/credential_value.hpp"

#include "ui/pages/qml_values.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

CredentialValue CredentialValue::of(const std::optional<CredentialView>& credential)
{
    // No credential gives the default value: not present, both texts empty.
    if (!credential)
        return {};
    return CredentialValue{true, QmlValues::text(rawValue(credential->source)),
                           QmlValues::text(rawValue(credential->access))};
}

} // namespace velmora
