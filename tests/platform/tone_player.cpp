// Plays one tone in a process of its own and tells what happened, so a test can give it an
// environment (a library path, a sound server) that the test's own process was not started with.
// Prints "mapped before: 0|1", "mapped after: 0|1" (whether the sound library is in the process) and
// "lasted: <ms>".
#include "platform/core/Sound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace
{
int soundLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    return maps.readAll().contains("libpulse-simple.so") ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int frequency = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int duration = argc > 2 ? std::atoi(argv[2]) : 200;
    std::printf("mapped before: %d\n", soundLibraryMapped());
    QElapsedTimer t;
    t.start();
    Beep(frequency, duration);
    const qint64 lasted = t.elapsed();
    std::printf("mapped after: %d\nlasted: %lld\n", soundLibraryMapped(), static_cast<long long>(lasted));
    return 0;
}
