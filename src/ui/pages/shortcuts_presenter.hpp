#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>

#include "ui/model/model_types.hpp"
#include "ui/pages/presenter.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

// The Shortcuts page: whether it lists anything, whether it offers an entry Shortcut, and what
// its two buttons do. The rows themselves come from ModelView.shortcuts.
class ShortcutsPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // No Shortcut is listed: the page shows its empty state.
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // The offer of one Shortcut for several bots shows under the list.
    Q_PROPERTY(bool offersEntry READ offersEntry NOTIFY changed)

public:
    explicit ShortcutsPresenter(QObject* parent = nullptr);

    bool empty() const { return empty_; }
    bool offersEntry() const { return offersEntry_; }

    // Something is listed, none of it is an entry Shortcut, and there is a bot to offer.
    static bool offersEntry(const std::vector<TokenView>& listed, bool hasBots);
    // The Shortcut page's prefill of the offer: an entry Shortcut replacing nothing.
    static ShortcutDraft entryDraft();

    // The empty state's button: the Shortcut page, or the first setup step not done.
    Q_INVOKABLE void makeShortcut();
    // The offer's button: the Shortcut page prefilled for an entry Shortcut.
    Q_INVOKABLE void makeEntry();

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    bool empty_ = true;
    bool offersEntry_ = false;
};

} // namespace velmora
