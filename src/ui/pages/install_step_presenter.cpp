/*
 * Gathers what the install page shows and runs its two delivery cards. Model signals and the busy
 * setters lead to update(), which has work() compute the whole state afresh and signals only when
 * it differs from the held one. The cards run as coroutines on the model: outside `send` they
 * first make a fresh copy, then show its file or fetch its link, and their callbacks clear the
 * busy flag. What a card may do comes from the rules in InstallStep, so buttons and invokables
 * follow the same conditions.
 */
#include "ui/pages/install_step_presenter.hpp"

#include <memory>

#include <QVariantMap>

#include <unicode/calendar.h>

#include "core/store/lang.hpp"
#include "ui/kit/motion.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/page_task.hpp"
#include "ui/qr_code.hpp"

namespace velmora {

namespace {

using State = PhoneDelivery::State;

QString qs(std::string_view s)
{
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QVariantMap option(const QString& value, const QString& label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// One pixel a module, black on white.
QImage modulesOf(const std::string& url)
{
    const auto code = QRCode::image(url, "M");
    // An empty image is kept with the link, and work() then shows neither code nor expiry for it.
    if (!code)
        return {};
    // QImage leaves its pixels uninitialised here, so the loops must write each one. Rows are
    // reached through scanLine() because QImage may pad them.
    QImage image(code->width, code->width, QImage::Format_Grayscale8);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x)
            image.scanLine(y)[x] = code->dark(x, y) ? 0 : 255;
    }
    return image;
}

// The build a card delivers: the shown one in `send`, else a fresh copy (which the model then
// shows); none when the copy failed (the model has said why).
UiTask<std::optional<ShortcutBuild>> deliverable(AppModel& m, State state, ShortcutBuild build, bool otherAccount)
{
    if (state == State::send)
        co_return build;
    // For example, `installed` with the box ticked gives replacing = false and otherAccount =
    // true, while `gone` gives replacing = true and ignores the box.
    const auto flags = InstallStep::copyFlags(state, otherAccount);
    co_return co_await m.makeCopy(build.tokenId, true, flags.replacing, flags.otherAccount);
}

UiTask<void> revealSteps(AppModel& m, State state, ShortcutBuild build, bool otherAccount)
{
    const auto target = co_await deliverable(m, state, std::move(build), otherAccount);
    if (target)
        co_await m.reveal(target->tokenId);
}

struct Made {
    std::string tokenId;
    std::optional<DownloadLink> link;
};

// The build is taken by value because the coroutine can outlive the call that started it. A failed
// copy ends in an empty Made, which the caller treats as no link.
UiTask<Made> linkSteps(AppModel& m, State state, ShortcutBuild build, bool otherAccount)
{
    const auto target = co_await deliverable(m, state, std::move(build), otherAccount);
    if (!target)
        co_return Made{};
    auto link = co_await m.link(target->tokenId);
    // The id is that of the delivered build, which may be a fresh copy; work() matches it against
    // the shown build before showing the code.
    co_return Made{target->tokenId, std::move(link)};
}

} // namespace

InstallStepPresenter::InstallStepPresenter(QObject* parent) : Presenter(parent)
{
    // The translation is watched too, since the expiry text is built from it.
    watch({&AppModel::snapshotChanged, &AppModel::buildChanged, &AppModel::batchChanged, &AppModel::trChanged});
    update();
}

void InstallStepPresenter::modelChanged()
{
    update();
}

// Builds the state from the model and the private members without changing either. Without a model
// only the busy flags are filled in; without a build, the phone language and the waiting Shortcut
// as well.
InstallStepPresenter::Shown InstallStepPresenter::work() const
{
    Shown s;
    s.copying = copying_;
    s.linking = linking_;
    AppModel* m = model();
    if (!m)
        return s;
    const Snapshot& snapshot = m->snapshot();
    s.phoneLang = qs(code(snapshot.phoneLang));
    const auto& build = m->build();
    if (!build) {
        if (const auto offered = InstallStep::waiting(snapshot.tokens)) {
            s.waitingId = qs(offered->id);
            s.waitingLabel = qs(offered->label);
        }
        return s;
    }
    if (m->batch().size() >= 2) {
        for (const ShortcutBuild& b : m->batch())
            s.batchOptions << option(qs(b.tokenId), qs(b.name));
    }
    const State state = PhoneDelivery::of(*build, snapshot.tokens);
    s.delivery = qs(PhoneDelivery::name(state));
    s.offersAnother = InstallStep::offersAnother(state);
    // Where nothing can sign there is no consent to ask for: the signing note would promise a
    // signature no copy gets.
    const bool consentAsked = m->canSign() && !snapshot.appleSigning;
    // The rule takes "no consent needed" as its signing argument. With canSign() false and
    // appleSigning false, consentAsked is false, true is passed, and the signing note stays
    // hidden.
    s.offers = InstallStep::offers(state, build->isSigned, !consentAsked, copying_, linking_);
    s.stepsText = qs(InstallStep::numberedSteps(build->steps));
    // A link made for another build is kept but not shown, so it reappears if its own build is
    // shown again.
    if (link_ && link_->tokenId == build->tokenId && !link_->qr.isNull()) {
        s.qr = link_->qr;
        const Tr& T = Presenter::tr();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(T.locale(), status));
        // If ICU cannot make a calendar, the code is still shown, only without an expiry text.
        if (U_SUCCESS(status)) {
            const std::string time = InstallStep::expiry(link_->link.expiresAt, T.locale(), *calendar);
            s.expiryText = qs(Tr::fmt(T["expires"], {{"time", time}}));
        }
    }
    return s;
}

void InstallStepPresenter::update()
{
    Shown next = work();
    if (next == shown_)
        return;
    shown_ = std::move(next);
    emit changed();
}

void InstallStepPresenter::setOtherAccount(bool on)
{
    if (on == otherAccount_)
        return;
    // The box is not part of Shown, so update() would see no difference; the signal has to be sent
    // here.
    otherAccount_ = on;
    emit changed();
}

void InstallStepPresenter::setCopying(bool on)
{
    if (on == copying_)
        return;
    copying_ = on;
    update();
}

void InstallStepPresenter::setLinking(bool on)
{
    if (on == linking_)
        return;
    linking_ = on;
    update();
}

void InstallStepPresenter::setLink(std::string tokenId, DownloadLink link)
{
    QImage qr = modulesOf(link.url);
    link_ = Link{std::move(tokenId), std::move(link), std::move(qr)};
    update();
}

void InstallStepPresenter::installWaiting()
{
    AppModel* m = model();
    if (!m || m->build())
        return;
    // The offer is worked out again from the current snapshot, so it need not be the one last
    // shown under waitingId.
    if (const auto offered = InstallStep::waiting(m->snapshot().tokens))
        spawn(m->install(*offered));
}

void InstallStepPresenter::chooseBatch(const QString& tokenId)
{
    AppModel* m = model();
    if (!m)
        return;
    const std::string id = tokenId.toStdString();
    for (const ShortcutBuild& b : m->batch()) {
        if (b.tokenId == id) {
            m->setBuild(b);
            return;
        }
    }
}

void InstallStepPresenter::reveal()
{
    AppModel* m = model();
    // finderEnabled only reflects the other card's work, so copying_ must be tested separately to
    // stop a second run of this one.
    if (!m || copying_ || !m->build() || !shown_.offers.finderEnabled)
        return;
    // Passed by value, so the task goes by the state at the click even if the snapshot changes
    // while it runs.
    const State state = PhoneDelivery::of(*m->build(), m->snapshot().tokens);
    // Set before the task starts: setCopying() updates shown_ at once, which disables the QR card.
    // Both callbacks below must clear the flag, or the card would stay busy.
    setCopying(true);
    follow(this, revealSteps(*m, state, *m->build(), otherAccount_), [this] { setCopying(false); },
           [this](std::exception_ptr) { setCopying(false); });
}

void InstallStepPresenter::makeLink()
{
    AppModel* m = model();
    if (!m || linking_ || !m->build() || !shown_.offers.qrEnabled)
        return;
    const State state = PhoneDelivery::of(*m->build(), m->snapshot().tokens);
    setLinking(true);
    follow(
        this, linkSteps(*m, state, *m->build(), otherAccount_),
        [this](Made made) {
            // The new block springs in; an earlier one stays when no link came.
            if (made.link)
                Motion::instance()->animate(Motion::instance()->spring(0.5, 0.78),
                                            [&] { setLink(std::move(made.tokenId), std::move(*made.link)); });
            // Runs with or without a link, so a failed copy frees the card too.
            setLinking(false);
        },
        [this](std::exception_ptr) { setLinking(false); });
}

void InstallStepPresenter::choosePhoneLang(const QString& lang)
{
    AppModel* m = model();
    const auto value = langFromCode(lang.toStdString());
    // A code that matches no known language is dropped and nothing is stored.
    if (!m || !value)
        return;
    // The model shows a failure; the picker keeps showing the stored language either way.
    spawn(m->setLanguages(std::nullopt, *value, std::nullopt, std::nullopt, false));
}

QVariantList InstallStepPresenter::phoneLangOptions()
{
    QVariantList out;
    for (Lang lang : allLangs)
        out << option(qs(code(lang)), qs(info(lang).name));
    return out;
}

} // namespace velmora
