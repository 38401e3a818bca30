#include "ui/pages/leading_rows_model.hpp"

#include <algorithm>

namespace velmora {

LeadingRowsModel::LeadingRowsModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Row by row as the source changes, never by a reset of the whole list.
    setDynamicSortFilter(true);
}

void LeadingRowsModel::setLimit(int limit)
{
    if (limit_ == limit)
        return;
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    const auto shown = [rows](int l) { return l < 0 ? rows : std::min(l, rows); };
    const bool same = shown(limit_) == shown(limit);
    limit_ = limit;
    // Filtering again would tell the views of a change that is none.
    if (!same)
        invalidateRowsFilter();
    emit limitChanged();
}

bool LeadingRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return limit_ < 0 || sourceRow < limit_;
}

} // namespace velmora
