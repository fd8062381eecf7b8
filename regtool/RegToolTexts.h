#pragma once

#include <QString>
#include <array>

// The registration tool's fixed data: which libraries, in which order, which entry, what the user reads.

// Fixed at build time: Corvanel registers, Drosmere unregisters.
enum class RegMode { Register, Unregister };

// The library file names, each beginning with a separator and appended unchanged to the tool's folder.
const std::array<QString, 4>& LibraryLiterals();

// The tool's folder followed by the literal, with nothing trimmed or added: "/" + "/scrrun.dll" is
// "//scrrun.dll", and the loader gets exactly that.
QString LibraryPath(const QString& folder, const QString& literal);

// "DllUnregisterServer" when unregistering, else "DllRegisterServer".
const char* EntryName(bool unregister);

// How long one library's entry may run before the tool gives up on it.
constexpr int kEntryTimeLimitMs = 10000;

QString ToolName(RegMode mode);
QString SuccessPrompt(RegMode mode);
QString SuccessTitle(RegMode mode);
int SuccessStyle();
// The same words in both tools.
QString FailurePrompt();
QString FailureTitle();
int FailureStyle();
