/*
 * Turns toasts into rows keyed by their id and passes the whole list to the base model; one name
 * table serves both directions, kind to text and text to kind.
 */
#include "ui/pages/toast_list_model.hpp"

#include "ui/raw_names.hpp"

namespace velmora {

namespace {

// Indexed by the enumerator's value, so the order must match the declaration of Toast::Kind.
constexpr RawNames<Toast::Kind, 3> kindNames{{"success", "error", "info"}};

} // namespace

ToastListModel::ToastListModel(QObject* parent) : KeyedListModel({"id", "text", "kind"}, parent) {}

void ToastListModel::show(const std::vector<Toast>& toasts)
{
    QList<Row> rows;
    for (const auto& t : toasts) {
        const QString id = t.id.toString(QUuid::WithoutBraces);
        const auto kind = kindNames.of(t.kind);
        rows.push_back({id, {id, t.text, QString::fromLatin1(kind.data(), qsizetype(kind.size()))}});
    }
    KeyedListModel::show(std::move(rows));
}

std::optional<Toast::Kind> ToastListModel::kindFrom(std::string_view name)
{
    return kindNames.from(name);
}

} // namespace velmora
