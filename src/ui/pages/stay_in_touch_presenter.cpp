/*
 * Checks a typed email address, sends it through the model and keeps the note key that tells the
 * outcome. Each change follows one pattern: take shown(), alter the fields, then let tell() signal
 * just the properties that differ. An edit clears the last result, while a finished request sets a
 * new one.
 */
#include "ui/pages/stay_in_touch_presenter.hpp"

#include <QRegularExpression>

#include "core/text/text.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/page_task.hpp"

namespace velmora {

StayInTouchPresenter::StayInTouchPresenter(QObject* parent) : Presenter(parent) {}

bool StayInTouchPresenter::isValid(const QString& email)
{
    // Without Unicode properties \s would miss U+3000 and the other spaces beyond ASCII.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(R"([^\s@]+@[^\s@]+\.[^\s@]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // The trim the model applies to what it sends, so that what is checked is what goes out.
    const std::string trimmed = Text::trim(email.toStdString());
    // Counts graphemes, not bytes, so an accented letter counts as one.
    if (Text::graphemeCount(trimmed) > std::size_t(maxLength))
        return false;
    return pattern.match(QString::fromStdString(trimmed)).hasMatch();
}

QString StayInTouchPresenter::noteKey() const
{
    return resultKey_.isEmpty() ? QStringLiteral("emailNote") : resultKey_;
}

StayInTouchPresenter::Shown StayInTouchPresenter::shown() const
{
    return Shown{valid(), sending_, canSend(), noteKey()};
}

// The argument must be taken before the fields change, or no difference would be found.
void StayInTouchPresenter::tell(const Shown& before)
{
    if (valid() != before.valid)
        emit validChanged();
    if (sending_ != before.sending)
        emit sendingChanged();
    if (canSend() != before.canSend)
        emit canSendChanged();
    if (noteKey() != before.noteKey)
        emit noteKeyChanged();
}

void StayInTouchPresenter::setEmail(const QString& email)
{
    if (email == email_)
        return;
    const Shown before = shown();
    email_ = email;
    resultKey_.clear();
    emit emailChanged();
    tell(before);
}

void StayInTouchPresenter::send()
{
    AppModel* m = model();
    if (!m || !canSend())
        return;
    const Shown before = shown();
    // Set and signalled before the request starts, so the answer finds the sending state already
    // in place.
    sending_ = true;
    tell(before);
    follow(this, m->subscribe(email_.toStdString()), [this](bool subscribed) {
        // Taken afresh, since the user may have edited the address while the request ran.
        const Shown before = shown();
        sending_ = false;
        resultKey_ = subscribed ? QStringLiteral("emailSent") : QStringLiteral("emailFailed");
        tell(before);
    });
}

} // namespace velmora
