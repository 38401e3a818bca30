#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/tr.hpp"

namespace velmora {

// The interface texts of one language as QML reads them: ModelView.tr.text("save"),
// ModelView.tr.fmt("importDone", {bots: 2, shortcuts: 1}). An object never changes its language:
// ModelView gives a new one when the language changes, so every binding that read the old one
// is evaluated again and no view needs reloading.
class TrView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.tr or ModelView.phoneTr")

    // The language's code ("en", "pt-BR"), also the locale of its dates and numbers.
    Q_PROPERTY(QString lang READ lang CONSTANT)
    // What comes between two sentences: a space, or nothing in Japanese and Chinese.
    Q_PROPERTY(QString sentenceGap READ sentenceGap CONSTANT)

public:
    TrView(Tr tr, QObject* parent);

    const Tr& tr() const { return tr_; }
    QString lang() const;
    QString sentenceGap() const { return QString::fromUtf8(tr_.sentenceGap()); }

    // The key's text in the language, else in English, else the key itself.
    Q_INVOKABLE QString text(const QString& key) const;
    // text(key) with each "{name}" that `values` names replaced by its value, in one pass: a value
    // holding braces is never filled in again. Placeholders without a value stay as they are.
    Q_INVOKABLE QString fmt(const QString& key, const QVariantMap& values) const;
    // The label of an activity outcome code ("answered", "no-reply:disconnect").
    Q_INVOKABLE QString outcomeLabel(const QString& outcome) const;

private:
    Tr tr_;
};

} // namespace velmora
