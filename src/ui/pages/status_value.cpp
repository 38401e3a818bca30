/*
 * Flattens an optional gateway status into a gadget for QML, with plain defaults standing in for a
 * missing one.
 */
#include "ui/pages/status_value.hpp"

#include "gateway/gateway_status.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

StatusValue StatusValue::of(const std::optional<GatewayStatus>& status)
{
    // The defaults say it all: present is false, port is 0 and lastAt is -1.
    if (!status)
        return {};
    return StatusValue{true,
                       status->running,
                       int(status->port),
                       status->awake,
                       status->textHistory,
                       QmlValues::number(status->lastAt),
                       QmlValues::text(status->lastOutcome)};
}

} // namespace velmora
