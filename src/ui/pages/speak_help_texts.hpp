#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/tr_view.hpp"

namespace velmora {

struct Tr;

// The speaking help's texts in two languages: the explanation in the interface's (`tr`), the
// miniature of the phone's Siri settings in the phone's (`phoneTr`), which is how the user will
// read them there. `SpeakHelpTexts { tr: ModelView.tr; phoneTr: ModelView.phoneTr }`; a text
// whose table is missing is empty.
class SpeakHelpTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::TrView* tr READ tr WRITE setTr NOTIFY changed)
    Q_PROPERTY(velmora::TrView* phoneTr READ phoneTr WRITE setPhoneTr NOTIFY changed)
    // Interface language: the title (also the button's tooltip) and the note under the miniature.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    // Phone language: where the setting is, and its two options (the second is the one to pick).
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString automatic READ automatic NOTIFY changed)
    Q_PROPERTY(QString spoken READ spoken NOTIFY changed)

public:
    explicit SpeakHelpTexts(QObject* parent = nullptr);

    // "Settings › Siri › Responses" in the phone's language; "Siri" and the separators never change.
    static QString path(const Tr& phone);

    TrView* tr() const { return tr_; }
    void setTr(TrView* tr);
    TrView* phoneTr() const { return phoneTr_; }
    void setPhoneTr(TrView* tr);
    QString title() const;
    QString note() const;
    QString path() const;
    QString automatic() const;
    QString spoken() const;

signals:
    void changed();

private:
    QPointer<TrView> tr_;
    QPointer<TrView> phoneTr_;
};

} // namespace velmora
