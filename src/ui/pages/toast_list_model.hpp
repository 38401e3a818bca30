#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ui/model/model_types.hpp"
#include "ui/pages/keyed_list_model.hpp"

namespace velmora {

// The notices on screen, oldest first, by id. Roles: id, text, kind ("success", "error", "info").
class ToastListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.toasts")

public:
    explicit ToastListModel(QObject* parent = nullptr);
    void show(const std::vector<Toast>& toasts);

    // The kind named "success", "error" or "info"; none for another name.
    static std::optional<Toast::Kind> kindFrom(std::string_view name);
};

} // namespace velmora
