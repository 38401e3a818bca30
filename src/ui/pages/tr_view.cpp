#include "ui/pages/tr_view.hpp"

#include <map>
#include <string>
#include <utility>

namespace velmora {

TrView::TrView(Tr tr, QObject* parent) : QObject(parent), tr_(std::move(tr)) {}

QString TrView::lang() const
{
    return QString::fromStdString(std::string(code(tr_.lang)));
}

QString TrView::t(const QString& key) const
{
    return QString::fromStdString(tr_[key.toStdString()]);
}

QString TrView::fmt(const QString& text, const QVariantMap& values) const
{
    std::map<std::string, std::string, std::less<>> named;
    for (auto it = values.begin(); it != values.end(); ++it)
        named.emplace(it.key().toStdString(), it.value().toString().toStdString());
    return QString::fromStdString(Tr::fmt(text.toStdString(), named));
}

QString TrView::tf(const QString& key, const QVariantMap& values) const
{
    return fmt(t(key), values);
}

} // namespace velmora
