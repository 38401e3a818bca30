/*
 * Copies text and keeps a queue of deadlines, one per press, served by a single timer aimed at the
 * earliest.
 */
#include "ui/kit/copy_feedback.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace velmora {

CopyFeedback::CopyFeedback(QObject* parent) : CopyFeedback(uptimeSeconds, WakeTimer::make(), parent) {}

CopyFeedback::CopyFeedback(Clock now, std::unique_ptr<WakeTimer> timer, QObject* parent)
    : QObject(parent), now_(std::move(now)), timer_(std::move(timer))
{
}

CopyFeedback::~CopyFeedback() = default;

void CopyFeedback::copy(const QString& text)
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    // Appending keeps the queue sorted, since the same delay is added to an advancing clock.
    resets_.push_back(now_() + shownSeconds);
    setCopied(true);
    arm();
}

void CopyFeedback::wake()
{
    const double now = now_();
    bool due = false;
    // With presses at 0 and 1.0 s the mark goes at 1.2 s; the deadline at 2.2 s then finds it
    // already gone. A wake that comes early removes nothing and is simply armed again.
    while (!resets_.empty() && resets_.front() <= now) {
        resets_.pop_front();
        due = true;
    }
    if (due)
        setCopied(false);
    arm();
}

void CopyFeedback::arm()
{
    if (resets_.empty()) {
        timer_->stop();
        return;
    }
    timer_->start(resets_.front() - now_(), [this] { wake(); });
}

void CopyFeedback::setCopied(bool copied)
{
    if (copied == copied_)
        return;
    copied_ = copied;
    emit copiedChanged();
}

} // namespace velmora
