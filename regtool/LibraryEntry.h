#pragma once

#include <QString>
#include <chrono>

// Runs one exported entry of a library file on a thread of its own and waits for it, up to a limit.
enum class EntryOutcome {
    Finished,  // the entry returned within the limit (whatever it returned); the library is released
    NotLoaded, // the file is missing or the loader refused it
    NoEntry,   // the library does not export the entry; it is released again
    NoThread,  // no thread could be started; the library is released again
    TimedOut,  // the entry is still running: its thread and the library are left to the process
};

// `fileName` goes to the loader as it is. The entry takes no argument and returns an int, which is
// not looked at.
EntryOutcome RunLibraryEntry(const QString& fileName, const char* entryName, std::chrono::milliseconds limit);

// True once an entry has outrun its limit in this process: its thread may still be inside the library,
// so the process must end without running the libraries' and Qt's exit-time clean-up under it.
bool EntryThreadLeftRunning();
