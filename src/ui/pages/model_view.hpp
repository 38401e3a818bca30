#pragma once

#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/tr_view.hpp"

class QQmlEngine;
class QJSEngine;

namespace velmora {

class AppModel;

// The app model as the views see it: one QML singleton over the one AppModel, with its state as
// properties of QML types and its actions as invokables. It holds no state of its own beyond
// copies of the model's. While a model is attached the theme's appearance follows the model's
// (the desktop's, unless the user chose light or dark); without one, `tr` shows keys.
class ModelView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)
    // The interface texts; a new object at each change of language.
    Q_PROPERTY(velmora::TrView* tr READ tr NOTIFY trChanged)

public:
    // Not default-constructible: Qt 6.4 would make the QML singleton with the default
    // constructor instead of create().
    explicit ModelView(QObject* parent);
    ~ModelView() override;
    static ModelView* instance();
    static ModelView* create(QQmlEngine*, QJSEngine*);

    // Shows `model` to the views until detach() or the model's destruction.
    void attach(AppModel& model);
    void detach();
    bool attached() const { return attached_; }
    AppModel* model() const { return model_; }
    TrView* tr() const { return tr_; }

signals:
    void attachedChanged();
    void trChanged();

private:
    void followAppearance();
    void followTr();
    void showTr(Tr tr);

    AppModel* model_ = nullptr;  // cleared when the model is destroyed
    bool attached_ = false;
    TrView* tr_ = nullptr;
    QList<QMetaObject::Connection> links_;
};

} // namespace velmora
