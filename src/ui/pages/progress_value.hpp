#pragma once

#include <array>
#include <map>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

enum class Page;
struct StepState;

// The four setup steps' progress, asked by page name: ModelView.progress.done("bot"). A page that
// is no setup step is neither done nor open.
struct ProgressValue {
    Q_GADGET
    QML_VALUE_TYPE(progressValue)

public:
    // By step, in setup order.
    std::array<bool, 4> doneSteps{};
    std::array<bool, 4> openSteps{};

    Q_INVOKABLE bool done(const QString& page) const;
    Q_INVOKABLE bool open(const QString& page) const;

    static ProgressValue of(const std::map<Page, StepState>& progress);
    bool operator==(const ProgressValue&) const = default;
};

} // namespace velmora
