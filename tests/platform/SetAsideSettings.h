#pragma once

#include "platform/core/SettingsStore.h"
#include "tests/common/Sandbox.h"

#include <gtest/gtest.h>

#include <string>

// The first session over a settings file that could not be read as one: the defaults stand in, and a
// site typed then is saved.
inline void typeASiteIntoTheStore(const Sandbox& sb)
{
    SettingsStore store(sb.ConfigFolder());
    EXPECT_EQ(store.GetSetting("Tavisent", "Settings", "WebSite", "dflt"), "dflt");
    store.SaveSetting("Tavisent", "Settings", "WebSite", "http://typed/");
    const Result<void> flushed = store.Flush();
    EXPECT_TRUE(flushed) << flushed.why().toStdString();
}

// Whether the store's words on standard error say the file was set aside beside itself.
inline bool saysSetAside(const std::string& err, const Sandbox& sb)
{
    return err.find("set aside as " + (sb.SettingsFile() + ".bad").toStdString()) != std::string::npos;
}
