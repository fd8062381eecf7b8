#include "regtool/LibraryEntry.h"
#include "tests/regtool/RegToolFixture.h"

#include <QFile>
#include <dlfcn.h>

using namespace std::chrono_literals;

namespace
{

// Whether the loader still holds the file (asking does not load it).
bool stillLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

class LibraryEntryTest : public RegToolTest
{
};

} // namespace

TEST_F(LibraryEntryTest, OutcomeOfEachKindOfLibrary)
{
    struct Row {
        Fixture kind;
        const char* entry;
        EntryOutcome outcome;
        const char* note; // what the entry wrote, or nullptr when it never ran
    };
    const Row rows[] = {
        {Fixture::Registers, "DllRegisterServer", EntryOutcome::Finished, "register"},
        {Fixture::Registers, "DllUnregisterServer", EntryOutcome::Finished, "unregister"},
        // An error code returned in time is not looked at.
        {Fixture::Fails, "DllRegisterServer", EntryOutcome::Finished, "register"},
        {Fixture::NoEntry, "DllRegisterServer", EntryOutcome::NoEntry, nullptr},
    };
    int index = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(index);
        Place(index, r.kind);
        const QString path = PathOf(index);
        EXPECT_EQ(RunLibraryEntry(path, r.entry, 5000ms), r.outcome);
        EXPECT_TRUE(WasLoaded(index));
        EXPECT_EQ(Notes().contains(QString("%1 %2").arg(r.note, path)), r.note != nullptr);
        // Released again, whether the entry ran or was not there.
        EXPECT_FALSE(stillLoaded(path));
        ++index;
    }
}

TEST_F(LibraryEntryTest, MissingOrUnloadableFileIsNotLoaded)
{
    EXPECT_EQ(RunLibraryEntry(PathOf(0), "DllRegisterServer", 5000ms), EntryOutcome::NotLoaded);
    Sandbox::WriteAll(PathOf(1), "not a library\n");
    EXPECT_EQ(RunLibraryEntry(PathOf(1), "DllRegisterServer", 5000ms), EntryOutcome::NotLoaded);
    EXPECT_EQ(RunLibraryEntry(Folder(), "DllRegisterServer", 5000ms), EntryOutcome::NotLoaded);
}

TEST_F(LibraryEntryTest, LoaderTakesTheDoubledSeparatorAsItIs)
{
    Place(0, Fixture::Registers);
    const QString doubled = Folder() + "//scrrun.dll";
    EXPECT_EQ(RunLibraryEntry(doubled, "DllRegisterServer", 5000ms), EntryOutcome::Finished);
    EXPECT_FALSE(RecordOf(0).isEmpty());
}

TEST_F(LibraryEntryTest, EntryPastTheLimitIsGivenUpAtOnceAndLeftLoaded)
{
    Place(0, Fixture::Slow);
    EXPECT_FALSE(EntryThreadLeftRunning());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(RunLibraryEntry(PathOf(0), "DllRegisterServer", 300ms), EntryOutcome::TimedOut);
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 5000);
    // The entry is still running inside it, so the library must stay.
    EXPECT_TRUE(Notes().contains("register " + PathOf(0)));
    EXPECT_FALSE(Notes().contains("finished " + PathOf(0)));
    EXPECT_TRUE(stillLoaded(PathOf(0)));
    EXPECT_TRUE(EntryThreadLeftRunning());
}
