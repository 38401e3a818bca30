#pragma once

#include <array>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/tr_view.hpp"

namespace velmora {

// The phone guide's texts: its four captions in the phone's language (they tell what the phone
// shows), the step labels and the arrows' help in the interface's.
// `PhoneGuideTexts { tr: ModelView.tr; phoneTr: ModelView.phoneTr; hasEndWord: build.hasEndWord }`.
class PhoneGuideTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::TrView* tr READ tr WRITE setTr NOTIFY changed)
    Q_PROPERTY(velmora::TrView* phoneTr READ phoneTr WRITE setPhoneTr NOTIFY changed)
    // Whether the Shortcut has an end word, even an empty one: a conversation ends the guide by
    // ending the conversation.
    Q_PROPERTY(bool hasEndWord READ hasEndWord WRITE setHasEndWord NOTIFY changed)
    Q_PROPERTY(QList<QString> captions READ captions NOTIFY changed)
    Q_PROPERTY(QList<QString> stepLabels READ stepLabels NOTIFY changed)
    Q_PROPERTY(QString previousHelp READ previousHelp NOTIFY changed)
    Q_PROPERTY(QString nextHelp READ nextHelp NOTIFY changed)

public:
    // The caption keys, in the order of the steps.
    static std::array<std::string_view, 4> captionKeys(bool hasEndWord);

    explicit PhoneGuideTexts(QObject* parent = nullptr);

    TrView* tr() const { return tr_; }
    void setTr(TrView* tr);
    TrView* phoneTr() const { return phoneTr_; }
    void setPhoneTr(TrView* tr);
    bool hasEndWord() const { return hasEndWord_; }
    void setHasEndWord(bool has);
    const QStringList& captions() const { return captions_; }
    const QStringList& stepLabels() const { return stepLabels_; }
    const QString& previousHelp() const { return previousHelp_; }
    const QString& nextHelp() const { return nextHelp_; }

signals:
    void changed();

private:
    void derive();

    QPointer<TrView> tr_;
    QPointer<TrView> phoneTr_;
    bool hasEndWord_ = false;
    QStringList captions_;
    QStringList stepLabels_;
    QString previousHelp_;
    QString nextHelp_;
};

} // namespace velmora
