#pragma once

#include <string>

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/presenter.hpp"

namespace velmora {

struct Tr;

// The help page's texts that are more than one key: the five install steps written out, and the
// note naming where the command-line tool lies beside the running program (worked out when the
// page is made).
class HelpPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // "1. " and the text of "help1", an empty line, and so on to "help5".
    Q_PROPERTY(QString installSteps READ installSteps NOTIFY changed)
    // "helpAgent" with the tool's path.
    Q_PROPERTY(QString toolNote READ toolNote NOTIFY changed)

public:
    explicit HelpPresenter(QObject* parent = nullptr);

    static constexpr int installStepCount = 5;
    static std::string installSteps(const Tr& tr);
    static std::string toolNote(const Tr& tr, const std::string& toolPath);

    QString installSteps() const { return installSteps_; }
    QString toolNote() const { return toolNote_; }

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    std::string toolPath_;  // read once: the page names where the tool lay when it was made
    QString installSteps_;
    QString toolNote_;
};

} // namespace velmora
