/*
 * Looks up the speaking help's texts in two tables, one for the interface's language and one for
 * the phone's. Texts are read from the tables at each call and not stored, so setting a table only
 * has to signal the change.
 */
#include "ui/pages/speak_help_texts.hpp"

#include "ui/tr.hpp"

namespace velmora {

namespace {

QString text(const TrView* tr, const char* key)
{
    // The tables are held by QPointer, so a destroyed one reads as null here and gives an empty
    // text.
    return tr ? QString::fromStdString(tr->tr()[key]) : QString();
}

} // namespace

SpeakHelpTexts::SpeakHelpTexts(QObject* parent) : QObject(parent) {}

QString SpeakHelpTexts::path(const Tr& phone)
{
    static const QString separator = QStringLiteral(" \u203A ");
    return QString::fromStdString(phone["phSettingsUI"]) + separator + QStringLiteral("Siri") + separator +
           QString::fromStdString(phone["phResponsesUI"]);
}

void SpeakHelpTexts::setTr(TrView* tr)
{
    if (tr == tr_)
        return;
    tr_ = tr;
    // One signal serves all properties, so a new table makes bindings read every text again.
    emit changed();
}

void SpeakHelpTexts::setPhoneTr(TrView* tr)
{
    if (tr == phoneTr_)
        return;
    phoneTr_ = tr;
    emit changed();
}

QString SpeakHelpTexts::title() const
{
    return text(tr_, "speakWhy");
}

QString SpeakHelpTexts::note() const
{
    return text(tr_, "speakWhyNote");
}

QString SpeakHelpTexts::path() const
{
    return phoneTr_ ? path(phoneTr_->tr()) : QString();
}

QString SpeakHelpTexts::automatic() const
{
    return text(phoneTr_, "phAutoUI");
}

QString SpeakHelpTexts::spoken() const
{
    return text(phoneTr_, "phSpokenUI");
}

} // namespace velmora
