/*
 * Turns stored settings into one page request and prints the outcome as a single status line. Run
 * creates the application object and calls Load, which reads the INI file into settings, options
 * and page rules. Check then drives the transfer component on a local event loop, gathers what it
 * met and hands that to CheckVerdict for judging. Failures handled in Load and Check come back as
 * values, so Run still has a line to print and an exit status to return.
 */
#include "monitor/headless/CheckCommand.h"

#include "monitor/job/PageChecks.h"
#include "monitor/rules/AlertText.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/CommandLine.h"
#include "platform/core/ComponentCall.h"
#include "platform/core/CreateObject.h"
#include "platform/core/PlainFile.h"
#include "platform/core/SettingsStore.h"
#include "platform/interfaces/IInet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace
{

// Beyond the request's own limit, what the component may take to report that it ran out.
constexpr int kGraceMs = 5000;

// Gives nullopt for an absent key, which differs from a key stored with empty text.
std::optional<QString> storedText(QSettings& file, const QString& group, const QString& key)
{
    const QVariant v = file.value(group + QLatin1Char('/') + key);
    if (!v.isValid())
        return std::nullopt;
    // A text with commas must come back as the text, not as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// A body the page checks read is counted by them; otherwise the server's Content-Length stands in.
// A missing, malformed or negative header gives nullopt, so the size is left out instead of shown
// as 0: "1234" gives 1234, "-5" gives nothing.
std::optional<qint64> pageSize(IInet& inet, const PageChecks& checks, bool bodyRead)
{
    if (bodyRead)
        return checks.BodyBytes();
    bool ok = false;
    const qint64 length = inet.GetHeader(QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
    return ok && length >= 0 ? std::optional<qint64>(length) : std::nullopt;
}

} // namespace

namespace CheckCommand
{

Result<CheckSettings> Load(const QString& file)
{
    const QString path = file.isEmpty() ? Settings().FileFor(ExeName()) : file;
    const Result<std::optional<QByteArray>> contents = PlainFile::Read(path);
    if (!contents)
        return Failure{QStringLiteral("the settings file %1 cannot be read: %2").arg(path, contents.why())};
    // A missing file is a successful read with no contents. It is an error only for a file the
    // caller named; without a name the defaults apply.
    if (!contents.value()) {
        if (!file.isEmpty())
            return Failure{QStringLiteral("the settings file %1 does not exist").arg(path)};
        return CheckSettings{};
    }
    if (contents.value()->contains('\0'))
        return Failure{QStringLiteral("the settings file %1 is not a text file").arg(path)};
    QSettings stored(path, QSettings::IniFormat);
    if (stored.status() != QSettings::NoError)
        return Failure{QStringLiteral("the settings file %1 is not in the settings format").arg(path)};
    CheckSettings with;
    with.settings = MonitorSettingsFromTexts(
        [&stored](const QString& group, const QString& key) { return storedText(stored, group, key); }, {});
    // This reader borrows the local `stored`, so it must not be kept beyond this call.
    const StoredOptionText option = [&stored](const QString& key) {
        return storedText(stored, QStringLiteral("Options"), key);
    };
    with.options = AlertOptionsFromTexts(option);
    with.pageRules = PageCheckOptionsFromTexts(option);
    return with;
}

CheckVerdict::Told Check(const CheckSettings& with)
{
    const QString address = AlertText::TrimBlanks(with.settings.WebSite);
    if (address.isEmpty())
        return CheckVerdict::Unknown(QStringLiteral("no address to check: the settings name no web site"));

    PageChecks checks;
    checks.SetRules(with.pageRules);
    std::unique_ptr<IInet> inet;
    QEventLoop loop;
    // Stays 0 until the component reports completion or error; the waiting code below relies on
    // that.
    int16_t final = 0;
    QElapsedTimer clock;
    const Result<void> started = ComponentCall([&] {
        inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
        // Set before Execute, so a state reported while the request is being started is not
        // missed. The page checks see each state first, the closing one included, before the loop
        // is told to quit.
        inet->StateChanged = [&](int16_t state) {
            checks.StateReported(*inet, state);
            if (state == IInet::icResponseCompleted || state == IInet::icError) {
                final = state;
                loop.quit();
            }
        };
        inet->SetURL(address);
        checks.Begin(*inet);
        // Started just before the request, so creating the component does not count towards the
        // answer time.
        clock.start();
        inet->Execute(QString(), QStringLiteral("GET"));
    });
    if (!started) {
        // Neither failure to start says anything about the site, so both end as UNKNOWN and not as
        // CRITICAL; a bad address only gets its own wording.
        if (started.number() == IInet::icBadUrl)
            return CheckVerdict::Unknown(QStringLiteral("\"%1\" is not an address that can be checked: %2")
                                             .arg(address, started.why()));
        return CheckVerdict::Unknown(
            QStringLiteral("the check of %1 could not be made: %2").arg(address, started.why()));
    }
    // The request ends itself within its own limit; this only guards against a component that does not.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The limit is in seconds, the timer in milliseconds: a limit of 30 s arms the guard at 30 *
    // 1000 + 5000 = 35000 ms.
    guard.start(inet->RequestTimeout() * 1000 + kGraceMs);
    // The request may already have ended inside Execute. A quit() before exec() has no effect, so
    // entering the loop then would wait for the guard.
    if (final == 0)
        loop.exec();
    // Still 0 after the loop means that the guard ended it, not the component.
    if (final == 0)
        return CheckVerdict::Unknown(QStringLiteral("the check of %1 did not end within %2 s")
                                         .arg(address)
                                         .arg(inet->RequestTimeout()));

    CheckVerdict::Met met;
    // Read before Finish, so the time the page checks take is not added to the answer time.
    met.milliseconds = clock.elapsed();
    met.state = final;
    met.number = inet->ResponseCode();
    met.info = inet->ResponseInfo();
    met.https = address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    const PageVerdict page = checks.Finish(*inet, final, met.https);
    met.pageFailed = page.failed;
    met.pageReason = page.reason;
    if (final == IInet::icResponseCompleted)
        met.bytes = pageSize(*inet, checks, with.pageRules.ContentActive());
    met.certificateEnds = inet->CertificateEnds();
    met.now = CurrentClock().Now().toUTC();
    return CheckVerdict::Judge(met, CheckRulesOf(with.options), with.pageRules);
}

int Run(int argc, char* argv[], const QString& settingsFile)
{
    // QCoreApplication keeps a reference to the count, so it needs a variable that lives as long
    // as `app`.
    int count = argc;
    QCoreApplication app(count, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    app.setApplicationVersion(ProgramVersion());
    const Result<CheckSettings> with = Load(settingsFile);
    // Settings that cannot be loaded take the same path as a check, so the caller still gets a
    // status line and the UNKNOWN exit status.
    const CheckVerdict::Told told = with ? Check(with.value()) : CheckVerdict::Unknown(with.why());
    std::fputs((CheckVerdict::StatusLine(told) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return CheckVerdict::ExitCode(told.status);
}

} // namespace CheckCommand
