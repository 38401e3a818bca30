#include "ui/model/app_model.hpp"

#include <utility>

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include "core/housekeeping/usage.hpp"
#include "core/text/text.hpp"

// The daily usage ping and release check, their two switches, and the news subscription.
namespace velmora {

UiTask<void> AppModel::usageTick()
{
    try {
        co_await backend_->refreshConfig();
    } catch (...) {
        // The settings last loaded count.
    }
    Settings settings;
    try {
        settings = co_await backend_->settings();
        co_await backend_->usageTick(settings, appVersion().toStdString(), tr_.lang);
    } catch (...) {
        // A tick never fails; the client keeps its own failures.
    }
    if (settings.updateCheck == false) {
        setUpdate(std::nullopt);
        co_return;
    }
    try {
        setUpdate(co_await backend_->usageUpdate(appVersion().toStdString()));
    } catch (...) {
    }
}

UiTask<void> AppModel::setUsageCounts(bool on)
{
    SettingsPatch patch;
    patch.usageCounts = on;
    if (!co_await writeSettings(std::move(patch)))
        co_return;
    co_await refresh();
    if (on)
        co_await usageTick();
}

UiTask<void> AppModel::setUpdateCheck(bool on)
{
    SettingsPatch patch;
    patch.updateCheck = on;
    if (!co_await writeSettings(std::move(patch)))
        co_return;
    co_await refresh();
    co_await usageTick();
}

UiTask<bool> AppModel::subscribe(std::string email)
{
    try {
        co_return co_await backend_->subscribe(Text::trim(email), tr_.lang);
    } catch (...) {
        co_return false;
    }
}

bool AppModel::isOpenableRelease(const LatestRelease& release)
{
    // The scheme exactly as written; the host as QUrl normalises it (lower case), since host
    // names compare without case.
    const QString raw = QString::fromStdString(release.url);
    const QUrl url(raw, QUrl::StrictMode);
    return url.isValid() && raw.startsWith(QLatin1String("https://")) && url.scheme() == QLatin1String("https")
        && url.host() == QLatin1String(Usage::siteHost.data(), qsizetype(Usage::siteHost.size()));
}

bool AppModel::openUpdate()
{
    // The link comes from the maker's web service: a crafted answer must not open a file or
    // hand a custom scheme to another program.
    if (!update_ || !isOpenableRelease(*update_))
        return false;
    return openUrl(update_->url);
}

bool AppModel::openUrl(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return false;
    if (setup_.openUrl)
        setup_.openUrl(url);
    else
        QDesktopServices::openUrl(parsed);
    return true;
}

TaskHandle AppModel::startUsageTicker(AppModel* model)
{
    CancelToken token;
    auto loop = [](QPointer<AppModel> weak, CancelToken token) -> UiTask<void> {
        while (!token.cancelled()) {
            if (!weak)
                co_return;
            co_await weak->usageTick();
            co_await uiSleep(usageTickEveryMs, token);
        }
    }(QPointer<AppModel>(model), token);
    return TaskHandle(std::move(loop), token);
}

TaskHandle AppModel::startKeyCheck(AppModel* model)
{
    auto check = [](QPointer<AppModel> weak) -> UiTask<void> {
        if (weak)
            co_await weak->checkKeyIfUnchecked();
    }(QPointer<AppModel>(model));
    return TaskHandle(std::move(check), CancelToken());
}

void AppModel::setUpdate(OptionalRelease value)
{
    assign(update_, std::move(value), &AppModel::updateChanged);
}

} // namespace velmora
