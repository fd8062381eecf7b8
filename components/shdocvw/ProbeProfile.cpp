#include "ProbeProfile.h"

#include "ChromiumFlags.h"
#include "ProbeCacheFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <unistd.h>

// Qt's own hook for the context every GL context of the application shares with; exported by
// QtGui for the engine, which reads it while it starts.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace ProbeProfile
{

namespace
{

struct Profiles {
    QWebEngineProfile* current = nullptr;
    QString folder;
    QHash<QWebEngineProfile*, int> pages;
    QList<QPointer<QWebEnginePage>> livePages;
};

Profiles& profiles()
{
    static Profiles p;
    return p;
}

void retireIfUnused(QWebEngineProfile* profile)
{
    Profiles& p = profiles();
    if (profile != p.current && p.pages.value(profile) == 0) {
        p.pages.remove(profile);
        profile->deleteLater();
    }
}

QWebEngineProfile* currentProfile()
{
    Profiles& p = profiles();
    const QString folder = ProbeCacheFolder::ProfileCache();
    if (p.current != nullptr && p.folder == folder)
        return p.current;
    // The cache folder moved (a new user cache folder): later pages use a profile there.
    QWebEngineProfile* old = p.current;
    p.current = nullptr;
    if (old != nullptr)
        retireIfUnused(old);

    QDir().mkpath(folder);
    QDir().mkpath(ProbeCacheFolder::ProfileStorage());
    auto* profile = new QWebEngineProfile(QStringLiteral("TavisentProbe"));
    profile->setPersistentStoragePath(ProbeCacheFolder::ProfileStorage());
    profile->setCachePath(folder);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    profile->settings()->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    p.current = profile;
    p.folder = folder;
    p.pages.insert(profile, 0);
    return profile;
}

// The program is ending: pages first, then their profiles, while the engine still runs.
void endAll()
{
    Profiles& p = profiles();
    const auto all = p.pages.keys();
    p.pages.clear();
    p.current = nullptr;
    p.folder.clear();
    const auto pages = p.livePages;
    p.livePages.clear();
    for (const QPointer<QWebEnginePage>& page : pages)
        delete page.data();
    for (QWebEngineProfile* profile : all)
        delete profile;
}

// The engine describes its whole start-up configuration at info level; the monitor's terminal is no
// place for it. Every other category keeps the filter it had.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void quietEngineStart(QLoggingCategory* category)
{
    if (previousFilter != nullptr)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0) {
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtDebugMsg, false);
    }
}

} // namespace

void PrepareEngine()
{
    static const bool done = [] {
        const QByteArray flags = ChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), geteuid() == 0);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        previousFilter = QLoggingCategory::installFilter(quietEngineStart);
        // The engine expects the application to have made a shared GL context before it started;
        // the monitor is a widget program that loads the engine late, so it has none. Without a
        // created context the engine renders in software, which an invisible page needs anyway.
        if (qt_gl_global_share_context() == nullptr)
            qt_gl_set_global_share_context(new QOpenGLContext());
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, endAll);
        return true;
    }();
    (void)done;
}

QWebEnginePage* NewPage()
{
    PrepareEngine();
    QWebEngineProfile* profile = currentProfile();
    auto* page = new QWebEnginePage(profile);
    ++profiles().pages[profile];
    profiles().livePages << page;
    QObject::connect(page, &QObject::destroyed, [profile] {
        Profiles& p = profiles();
        p.livePages.removeAll(nullptr);
        if (!p.pages.contains(profile))
            return; // the program is ending and endAll() has it
        if (--p.pages[profile] <= 0)
            retireIfUnused(profile);
    });
    return page;
}

} // namespace ProbeProfile
