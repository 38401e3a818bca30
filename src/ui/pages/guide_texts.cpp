/*
 * Copies the install guide's texts out of the string table when setTr() receives another view, and
 * empties them when it receives null. One signal then announces the captions, step names and arrow
 * texts together.
 */
#include "ui/pages/guide_texts.hpp"

#include <string>

#include "ui/tr.hpp"

namespace velmora {

namespace GuideTexts {

QStringList lookUp(const Tr& tr, std::span<const std::string_view> keys)
{
    QStringList texts;
    for (std::string_view key : keys)
        texts << QString::fromStdString(tr[key]);
    return texts;
}

// For a count of 5 the first label is filled with n = 1 and total = 5, the last with 5 and 5; a
// count of 0 gives an empty list.
QStringList stepLabels(const Tr& tr, int count)
{
    const std::string text = tr["guideStep"];
    const std::string total = std::to_string(count);
    QStringList labels;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i + 1);
        labels << QString::fromStdString(Tr::fmt(text, {{"n", n}, {"total", total}}));
    }
    return labels;
}

} // namespace GuideTexts

InstallGuideTexts::InstallGuideTexts(QObject* parent) : QObject(parent) {}

void InstallGuideTexts::setTr(TrView* tr)
{
    // Compares the pointers, not the contents: the texts are built again only for a different
    // TrView object.
    if (tr == tr_)
        return;
    tr_ = tr;
    if (tr_) {
        const Tr& table = tr_->tr();
        captions_ = GuideTexts::lookUp(table, GuideTexts::installCaptions);
        // The count comes from the caption list, so there is one step name for each caption.
        stepLabels_ = GuideTexts::stepLabels(table, static_cast<int>(GuideTexts::installCaptions.size()));
        previousHelp_ = QString::fromStdString(table["guidePrev"]);
        nextHelp_ = QString::fromStdString(table["guideNext"]);
    } else {
        captions_.clear();
        stepLabels_.clear();
        previousHelp_.clear();
        nextHelp_.clear();
    }
    emit changed();
}

} // namespace velmora
