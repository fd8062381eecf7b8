// The settings file, Tavisent.ini, as the user or another program left it: every value the monitor,
// its alert options and its page checks read from it.

#include "fuzz/FuzzSupport.h"
#include "monitor/rules/ContentCheck.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App();
    // The comma expression runs once per process, when the first input arrives, so later inputs
    // skip the call; the variable exists only to hold that initialiser.
    static const bool named = (SetExeName(QStringLiteral("Tavisent")), true);
    (void)named;
    const QString folder = Fuzz::Folder();
    // A file of this name left by an earlier input must not reach this run. Where there is none,
    // remove just returns false.
    QFile::remove(folder + QStringLiteral("/Tavisent.ini.bad"));
    Fuzz::Write(folder + QStringLiteral("/Tavisent.ini"), QByteArrayView(data, qsizetype(size)));
    // The folder is set after the input is on disk and before the first load, so every load below
    // finds these bytes.
    SetSettingsFolder(folder);

    const MonitorSettings settings = LoadMonitorSettings({});
    MonitorSettingsTexts(settings);
    const AlertOptions options = LoadAlertOptions();
    AlertOptionsTexts(options);
    (void)AlertMailOptions(options,
                           [](const QString&) -> Result<QString> { return QStringLiteral("secret"); });
    const PageCheckRules rules = LoadPageCheckOptions();
    PageCheckOptionsTexts(rules);
    (void)PatternUsable(rules.MustContain, rules.ContentRegex);
    (void)PatternUsable(rules.MustNotContain, rules.ContentRegex);
    // Both ends are allowed, and here and for the slow limit 0 passes too; the slow count has a
    // lowest value of its own.
    Fuzz::Expect(rules.CertWarnDays >= 0 && rules.CertWarnDays <= CertWarnDaysMax,
                 "the warning days are in range");
    Fuzz::Expect(rules.SlowSeconds >= 0 && rules.SlowSeconds <= SlowSecondsMax, "the slow limit is in range");
    Fuzz::Expect(rules.SlowTimes >= SlowTimesMin && rules.SlowTimes <= SlowTimesMax,
                 "the slow count is in range");
    return 0;
}
