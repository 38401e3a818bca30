#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/tr.hpp"

namespace velmora {

// The interface texts of one language as QML reads them: ModelView.tr.t("save"),
// ModelView.tr.fmt(ModelView.tr.t("guideStep"), {n: "1", total: "5"}). The object never changes;
// a change of language gives ModelView a new one, so every binding that reads ModelView.tr is
// evaluated again and the views need no reloading.
class TrView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.tr")

    Q_PROPERTY(QString lang READ lang CONSTANT)

public:
    TrView(Tr tr, QObject* parent);

    const Tr& tr() const { return tr_; }
    // The language's code ("en", "pt-BR").
    QString lang() const;

    // The key's text in the language, else in English, else the key itself.
    Q_INVOKABLE QString t(const QString& key) const;
    // `text` with each "{name}" that `values` names replaced, in one pass (see Tr::fmt).
    Q_INVOKABLE QString fmt(const QString& text, const QVariantMap& values) const;
    // t(key) formatted with `values`.
    Q_INVOKABLE QString tf(const QString& key, const QVariantMap& values) const;

private:
    Tr tr_;
};

} // namespace velmora
