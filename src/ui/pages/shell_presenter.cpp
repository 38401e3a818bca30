/*
 * Translates the shell's rules into strings, numbers and lists for QML. Each watched model signal
 * runs modelChanged, which hands fresh rows to the sidebar and toast models and then updates the
 * cached properties under one shared signal. The invokable methods keep no state: they turn a page
 * name into a Page, ask Flow or ShellRules about the model as it is now, and give back a name, a
 * direction or a file URL.
 */
#include "ui/pages/shell_presenter.hpp"

#include <QFile>

#include "ui/model/app_model.hpp"
#include "ui/pages/qml_values.hpp"
#include "ui/pages/settings_rules.hpp"
#include "ui/pages/shell_rules.hpp"
#include "ui/raw_names.hpp"

namespace velmora {

namespace {

// These strings reach QML as the marker and kind roles, so renaming one also changes what the
// views must compare with.
constexpr RawNames<ShellRules::Marker, 5> markerNames{{"none", "symbol", "number", "currentNumber", "check"}};
constexpr RawNames<ShellRules::Row::Kind, 3> kindNames{{"page", "heading", "divider"}};

QString name(Page page)
{
    return QmlValues::text(rawValue(page));
}

std::optional<Page> pageNamed(const QString& page)
{
    return pageFrom(page.toStdString());
}

} // namespace

// The role names stand in the order in which ShellPresenter::modelChanged lists each row's values;
// a role added, dropped or moved here needs the same change there.
SidebarListModel::SidebarListModel(QObject* parent)
    : KeyedListModel({"kind", "page", "titleKey", "symbol", "number", "done", "unlocked", "count", "current", "marker"},
                     parent)
{
}

ShellPresenter::ShellPresenter(QObject* parent)
    : Presenter(parent), rows_(new SidebarListModel(this)), toasts_(new ToastListModel(this))
{
    watch({&AppModel::pageChanged, &AppModel::snapshotChanged, &AppModel::prefsChanged, &AppModel::toastsChanged,
           &AppModel::trChanged});
    // Needs rows_ and toasts_ to exist already, since it fills both.
    modelChanged();
}

QVariantList ShellPresenter::languages()
{
    QVariantList out;
    for (const auto& o : SettingsRules::languageOptions())
        out << QVariantMap{{"value", QmlValues::text(o.value)}, {"label", QmlValues::text(o.label)}};
    return out;
}

QVariantList ShellPresenter::appearances()
{
    QVariantList out;
    for (const auto& [appearance, key] : ShellRules::appearanceItems())
        out << QVariantMap{{"value", QmlValues::text(rawValue(appearance))}, {"key", QmlValues::text(key)}};
    return out;
}

void ShellPresenter::modelChanged()
{
    const AppModel* m = model();
    const Page page = m ? m->page() : Page::home;
    // A static blank gives the reference below something that outlives this call when there is no
    // model; the sidebar is then built from an empty snapshot.
    static const Snapshot blank{};
    const Snapshot& s = m ? m->snapshot() : blank;

    QList<KeyedListModel::Row> rows;
    for (const auto& row : ShellRules::sidebar(s)) {
        const bool current = row.page && *row.page == page;
        const auto marker = ShellRules::marker(row.number.has_value(), !row.symbol.empty(), row.state, current);
        const auto kind = kindNames.of(row.kind);
        rows.push_back({QmlValues::text(row.key()),
                        {QmlValues::text(kind), row.page ? name(*row.page) : QString(), QmlValues::text(row.titleKey),
                         QmlValues::text(row.symbol), row.number.value_or(-1), row.state && row.state->done,
                         row.enabled(), row.count.value_or(-1), current, QmlValues::text(markerNames.of(marker))}});
    }
    // The two list models are updated on every call, ahead of the comparison below, because their
    // properties are constant pointers and changed() does not cover their contents.
    rows_->show(std::move(rows));

    const auto& toasts = m ? m->toasts() : AppModel::ToastList{};
    // Copied in reverse: toasts held as a, b, c are shown as c, b, a.
    toasts_->show(std::vector<Toast>(toasts.rbegin(), toasts.rend()));

    QList<QString> locked;
    for (const Page step : ShellRules::locked(Flow::progress(s)))
        locked << name(step);

    const QString titleKey = QmlValues::text(ShellRules::titleKey(page));
    const QString hostKey = QmlValues::text(ShellRules::hostKey(page));
    const QString stepPage = isStep(page) ? name(page) : QString();
    const bool showsBuild = ShellRules::showsBuild(page);
    const QString symbol =
        QmlValues::text(ShellRules::appearanceSymbol(m ? m->prefs().appearance : Appearance::system));
    const bool dev = m && m->env().dev;
    const bool scrollBottom = m && m->env().scrollBottom;
    const QString renamedMessage = QmlValues::text((m ? m->tr() : Presenter::tr()).lookup("errors.created-new"));
    // One signal serves all these properties, so a new one must be both compared here and assigned
    // below; otherwise its change is missed or its old value stays.
    if (renamedMessage == renamedMessage_ && titleKey == titleKey_ && hostKey == hostKey_ && stepPage == stepPage_
        && showsBuild == showsBuild_ && symbol == appearanceSymbol_ && dev == dev_ && scrollBottom == scrollBottom_
        && locked == locked_)
        return;
    titleKey_ = titleKey;
    hostKey_ = hostKey;
    stepPage_ = stepPage;
    showsBuild_ = showsBuild;
    appearanceSymbol_ = symbol;
    dev_ = dev;
    scrollBottom_ = scrollBottom;
    locked_ = locked;
    renamedMessage_ = renamedMessage;
    emit changed();
}

QString ShellPresenter::landing(const QString& page) const
{
    const auto wanted = pageNamed(page);
    const AppModel* m = model();
    if (!wanted)
        return {};
    // Without a model there is no progress to judge by, so a known page lands on itself.
    return name(m ? Flow::landing(*wanted, m->snapshot()) : *wanted);
}

int ShellPresenter::direction(const QString& page) const
{
    // Judged by the landing page, not the requested one: a request for a later step that is still
    // locked can land on an earlier page and so give -1. An unknown name or a missing model gives
    // 1.
    const auto landed = pageNamed(landing(page));
    const AppModel* m = model();
    return landed && m ? ShellRules::direction(*landed, m->page()) : 1;
}

QString ShellPresenter::advance(const QString& step, int builtVisit) const
{
    const auto finished = pageNamed(step);
    const AppModel* m = model();
    if (!finished || !m)
        return {};
    // Takes the visit the step was built in beside the model's current visit and page, so the rule
    // can tell a late callback from a current one.
    const auto next = ShellRules::advance(*finished, builtVisit, m->page(), int(m->visit()), m->snapshot());
    return next ? name(*next) : QString();
}

QUrl ShellPresenter::pageUrl(const QString& page)
{
    const auto known = pageNamed(page);
    if (!known)
        return {};
    const QString file = QStringLiteral("/Velmora/") + QmlValues::text(ShellRules::pageFile(*known));
    // A page not built yet has no file: the host shows nothing in its place.
    if (!QFile::exists(QLatin1Char(':') + file))
        return {};
    // The same resource is written two ways: QFile looks for ":/Velmora/..." above, while QML
    // loads it as "qrc:/Velmora/...".
    return QUrl(QStringLiteral("qrc:") + file);
}

} // namespace velmora
