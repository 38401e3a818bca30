/*
 * Derives the phone guide's texts from two text tables and the end-word flag. Each setter ignores
 * an unchanged value; otherwise it stores the new one and runs derive(), which recomputes
 * everything and signals once.
 */
#include "ui/pages/phone_guide_texts.hpp"

#include "ui/pages/guide_texts.hpp"
#include "ui/tr.hpp"

namespace velmora {

std::array<std::string_view, 4> PhoneGuideTexts::captionKeys(bool hasEndWord)
{
    return {"phAddCap", "phLockCap", "phRunCap", hasEndWord ? "phEndCap" : "phAskCap"};
}

PhoneGuideTexts::PhoneGuideTexts(QObject* parent) : QObject(parent) {}

void PhoneGuideTexts::setTr(TrView* tr)
{
    if (tr == tr_)
        return;
    tr_ = tr;
    derive();
}

void PhoneGuideTexts::setPhoneTr(TrView* tr)
{
    if (tr == phoneTr_)
        return;
    phoneTr_ = tr;
    derive();
}

void PhoneGuideTexts::setHasEndWord(bool has)
{
    if (has == hasEndWord_)
        return;
    hasEndWord_ = has;
    derive();
}

void PhoneGuideTexts::derive()
{
    const auto keys = captionKeys(hasEndWord_);
    // Captions depend only on the phone's table and the other texts only on the interface's, so
    // either group can be filled while the other is empty.
    captions_ = phoneTr_ ? GuideTexts::lookUp(phoneTr_->tr(), keys) : QStringList();
    if (tr_) {
        const Tr& table = tr_->tr();
        // The count comes from the caption keys, four here, so labels and captions stay in step.
        stepLabels_ = GuideTexts::stepLabels(table, int(keys.size()));
        previousHelp_ = QString::fromStdString(table["guidePrev"]);
        nextHelp_ = QString::fromStdString(table["guideNext"]);
    } else {
        stepLabels_.clear();
        previousHelp_.clear();
        nextHelp_.clear();
    }
    emit changed();
}

} // namespace velmora
