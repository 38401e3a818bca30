#pragma once

#include <initializer_list>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class AppModel;
struct Tr;

// The base of the pages' presenters. A presenter is a QObject that a page instantiates in QML
// (`StayInTouchPresenter { id: card }`): it holds the page's view state (typed text, the phase of a
// stateful button, a debounce) and its rules as NOTIFY properties, and starts the model's work.
// The work is the model's and runs to its end; a presenter follows it with follow() (page_task.hpp)
// so that nothing reaches it once the page, and with it the presenter, is gone. A follow-up that
// must outlive the page belongs to the model (onModelLater). Timers are the presenter's children.
// Derive as `public velmora::Presenter`: the QML type registration needs the qualified name to
// know the base.
class Presenter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit Presenter(QObject* parent = nullptr);

protected:
    using ModelSignal = void (AppModel::*)();

    // The model the views show; null when none is attached (then actions do nothing).
    static AppModel* model();
    // The interface's texts now.
    static const Tr& tr();

    // From now on modelChanged() runs whenever the shown model tells of one of `told`, and
    // whenever a model is attached or detached. A derived constructor calls it once.
    void watch(std::initializer_list<ModelSignal> told);
    // What the watched signals mean to the presenter; nothing by default.
    virtual void modelChanged() {}

private:
    void relink();

    QList<ModelSignal> watched_;
    QList<QMetaObject::Connection> links_;
};

} // namespace velmora
