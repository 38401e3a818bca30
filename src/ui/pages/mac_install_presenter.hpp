#pragma once

#include <array>

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"

namespace velmora {

// The checklist for using the shown Shortcut on this computer: add it to the Shortcuts app, try
// it here, use it on the phone. Step 1 follows the state of adding; the others tick themselves
// off when answers come through the Shortcut here or elsewhere.
class MacInstallPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The three steps in order, each {done, current, title (a key), note, warn, hint, action}.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    // Which steps are done, as one value ("ynn"): the group springs when it changes.
    Q_PROPERTY(QString doneMarks READ doneMarks NOTIFY changed)
    // The make-copy button: a copy is being made; its title key.
    Q_PROPERTY(bool copying READ copying NOTIFY changed)
    Q_PROPERTY(QString copyTitleKey READ copyTitleKey NOTIFY changed)

public:
    explicit MacInstallPresenter(QObject* parent = nullptr);

    QVariantList steps() const { return steps_; }
    QString doneMarks() const { return doneMarks_; }
    bool copying() const { return copying_; }
    QString copyTitleKey() const { return copyTitleKey_; }

    // Runs a step's action by its name ("makeCopy", "openShortcuts", "add", "showInShortcuts",
    // "try"); nothing for another name or without a shown Shortcut.
    Q_INVOKABLE void act(const QString& action);

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    void update();

    QVariantList steps_;
    QString doneMarks_;
    bool copying_ = false;
    QString copyTitleKey_;
    std::string copyName_;  // the renamed copy's name, for "showInShortcuts"
};

} // namespace velmora
