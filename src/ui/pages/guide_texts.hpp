#pragma once

#include <array>
#include <span>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/tr_view.hpp"

namespace velmora {

struct Tr;

// The texts around a guide player, from the interface string table.
namespace GuideTexts {

// The texts of `keys`, in order.
QStringList lookUp(const Tr& tr, std::span<const std::string_view> keys);
// The spoken name of each of `count` steps: "guideStep" with {n} the step's number from 1 and
// {total} `count`.
QStringList stepLabels(const Tr& tr, int count);

// The install guide's five captions, in the order of its steps.
inline constexpr std::array<std::string_view, 5> installCaptions{"guideZip", "guideDrag", "guideDone",
                                                                "guideAnyway", "guideRuns"};

} // namespace GuideTexts

// The install guide's texts in the interface language: `InstallGuideTexts { tr: ModelView.tr }`.
// Empty while it has no table.
class InstallGuideTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::TrView* tr READ tr WRITE setTr NOTIFY changed)
    Q_PROPERTY(QList<QString> captions READ captions NOTIFY changed)
    Q_PROPERTY(QList<QString> stepLabels READ stepLabels NOTIFY changed)
    // The arrows' help texts.
    Q_PROPERTY(QString previousHelp READ previousHelp NOTIFY changed)
    Q_PROPERTY(QString nextHelp READ nextHelp NOTIFY changed)

public:
    explicit InstallGuideTexts(QObject* parent = nullptr);

    TrView* tr() const { return tr_; }
    void setTr(TrView* tr);
    const QStringList& captions() const { return captions_; }
    const QStringList& stepLabels() const { return stepLabels_; }
    const QString& previousHelp() const { return previousHelp_; }
    const QString& nextHelp() const { return nextHelp_; }

signals:
    void changed();

private:
    QPointer<TrView> tr_;
    QStringList captions_;
    QStringList stepLabels_;
    QString previousHelp_;
    QString nextHelp_;
};

} // namespace velmora
