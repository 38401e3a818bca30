/*
 * Converts between QML's strings and the UTF-8 std::string keys and texts of the table it owns, on
 * the way in and out.
 */
#include "ui/pages/tr_view.hpp"

#include <map>
#include <string>
#include <utility>

#include "ui/pages/qml_values.hpp"

namespace velmora {

TrView::TrView(Tr tr, QObject* parent) : QObject(parent), tr_(std::move(tr)) {}

QString TrView::lang() const
{
    return QmlValues::text(code(tr_.lang));
}

QString TrView::text(const QString& key) const
{
    return QString::fromStdString(tr_[key.toStdString()]);
}

QString TrView::fmt(const QString& key, const QVariantMap& values) const
{
    // Values go through QVariant's string conversion, so {bots: 2} fills "{bots}" with "2"; a
    // value that has no such conversion becomes an empty text.
    std::map<std::string, std::string, std::less<>> named;
    for (auto it = values.begin(); it != values.end(); ++it)
        named.emplace(it.key().toStdString(), it.value().toString().toStdString());
    return QString::fromStdString(Tr::fmt(tr_[key.toStdString()], named));
}

QString TrView::outcomeLabel(const QString& outcome) const
{
    return QString::fromStdString(tr_.outcomeLabel(outcome.toStdString()));
}

} // namespace velmora
