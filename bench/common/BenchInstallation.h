#pragma once

#include "platform/core/AppPaths.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

// Settings, logs and components of a fresh installation in a temporary folder, removed with it:
// the monitor's settings in config/Tavisent, its logs in program, its components beside the bench.
struct FreshInstallation {
    QTemporaryDir dir;
    FreshInstallation()
    {
        QDir().mkpath(dir.path() + "/program");
        QDir().mkpath(dir.path() + "/config");
        SetSettingsFolder(dir.path() + "/config/Tavisent");
        SetProgramFolder(dir.path() + "/program");
        SetExeName(QStringLiteral("Tavisent"));
        SetComponentFolder(QCoreApplication::applicationDirPath());
    }
};
