/*
 * Turns an optional renamed-bot notice into a value for QML, where absence becomes the default
 * value.
 */
#include "ui/pages/notice_value.hpp"

#include "ui/model/model_types.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

NoticeValue NoticeValue::of(const std::optional<RenamedBotNotice>& notice)
{
    if (!notice)
        return {};
    return NoticeValue{true, QmlValues::text(notice->key), QmlValues::text(notice->name)};
}

} // namespace velmora
