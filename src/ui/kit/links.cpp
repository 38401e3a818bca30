/*
 * Checks a link's scheme and host, then hands it to one function shared by the whole process, or
 * to the desktop when that function is empty. The two page addresses are built on first use and
 * kept.
 */
#include "ui/kit/links.hpp"

#include <QDesktopServices>

#include "core/store/service_address.hpp"
#include "ui/kit/shared_instance.hpp"

namespace velmora {

namespace {

Links::Opener& opener()
{
    static Links::Opener current;
    return current;
}

} // namespace

void Links::setOpener(Opener next)
{
    opener() = std::move(next);
}

QUrl Links::privacyURL()
{
    static const QUrl url(QString::fromLatin1(privacyPage.data(), qsizetype(privacyPage.size())));
    return url;
}

QUrl Links::keysURL()
{
    static const QUrl url(
        QString::fromLatin1(ServiceAddress::keysPage.data(), qsizetype(ServiceAddress::keysPage.size())));
    return url;
}

Links* Links::create(QQmlEngine*, QJSEngine*)
{
    return sharedForEngine<Links>();
}

bool Links::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !url.host().isEmpty();
}

bool Links::open(const QUrl& url)
{
    if (!isWebAddress(url)) {
        // Only the scheme is logged, so the rest of a refused address stays out of the log.
        qWarning("Refused to open %s: not a web address", qPrintable(url.scheme() + QStringLiteral(":…")));
        return false;
    }
    if (opener()) {
        opener()(url);
        // True here means handed over; the opener returns nothing that could report a failure.
        return true;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace velmora
