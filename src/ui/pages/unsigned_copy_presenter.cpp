/*
 * Offers the copy button's state to QML: a press raises the busy flag, starts the model's work and
 * lowers the flag when its result arrives, while snapshot changes refresh the title.
 */
#include "ui/pages/unsigned_copy_presenter.hpp"

#include "ui/model/app_model.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/page_task.hpp"

namespace velmora {

// Reads the snapshot already in the initialiser, so ModelView's instance must exist by then.
UnsignedCopyPresenter::UnsignedCopyPresenter(QObject* parent) : Presenter(parent), titleKey_(titleKey())
{
    connect(ModelView::instance(), &ModelView::snapshotChanged, this, [this] {
        const QString key = titleKey();
        // titleKey_ holds the last title announced, so snapshots that leave it unchanged emit
        // nothing.
        if (key == titleKey_)
            return;
        titleKey_ = key;
        emit titleKeyChanged();
    });
}

QString UnsignedCopyPresenter::titleKey() const
{
    return ModelView::instance()->snapshot().appleSigning ? QStringLiteral("installMakeCopy")
                                                          : QStringLiteral("signAndMake");
}

void UnsignedCopyPresenter::setTokenId(const QString& id)
{
    if (id == tokenId_)
        return;
    tokenId_ = id;
    emit tokenIdChanged();
}

void UnsignedCopyPresenter::setCopying(bool copying)
{
    if (copying == copying_)
        return;
    copying_ = copying;
    emit copyingChanged();
}

void UnsignedCopyPresenter::copy()
{
    AppModel* m = model();
    if (!m || copying_)
        return;
    // Raised before the request starts, so a second press returns early above.
    setCopying(true);
    // The model tells of the outcome; the button only becomes usable again.
    follow(this, m->makeCopy(tokenId_.toStdString(), true, true, false), [this](auto) { setCopying(false); });
}

} // namespace velmora
