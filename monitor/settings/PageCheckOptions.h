#pragma once

#include "monitor/rules/PageCheckRules.h"
#include "monitor/settings/OptionKeys.h"

// The page checks' keys, read and written as a group of their own: a user who never set one keeps the
// settings file without any of them; once one is set, the whole group is written.
const std::vector<OptionKey<PageCheckRules>>& PageCheckOptionKeys();

PageCheckRules PageCheckOptionsFromTexts(const StoredOptionText& stored);
QList<QPair<QString, QString>> PageCheckOptionsTexts(const PageCheckRules& rules);
// The page checks of the settings store's "Options" section, and saving them (the file is written).
PageCheckRules LoadPageCheckOptions();
Result<void> SavePageCheckOptions(const PageCheckRules& rules);
