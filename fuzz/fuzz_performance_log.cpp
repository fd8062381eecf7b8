// The performance log, Tavisent_PageLoad.log, as Load Times reads it: every probe, the probes from a
// moment on found by a search of the file, and the log summarised on one thread or on several.

#include "fuzz/FuzzSupport.h"
#include "monitor/loadtimes/LoadFigures.h"
#include "monitor/loadtimes/LoadSummary.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace
{

LoadTimes::LoadSummary summarise(const QString& path, qint64 from, qint64 now, qint64 bytesPerThread)
{
    LoadTimes::LoadSummary summary(from, 60);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    Fuzz::Expect(fd >= 0, "the log opens");
    const qint64 size = ::lseek(fd, 0, SEEK_END);
    const qint64 end = LoadTimes::SummariseLog(fd, size, from, now, summary, bytesPerThread);
    Fuzz::Expect(end >= 0 && end <= size, "the read ends within the file");
    ::close(fd);
    return summary;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App();
    Fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const QString path = Fuzz::Folder() + QStringLiteral("/Tavisent_PageLoad.log");
    Fuzz::Write(path, in.Rest());

    LoadTimes::PageLoadHistory all(path);
    all.Refresh();
    const auto samples = all.Samples();
    Fuzz::Expect(std::is_sorted(samples.begin(), samples.end(),
                                [](const auto& a, const auto& b) { return a.time < b.time; }),
                 "the samples are given oldest first");
    const qint64 now = samples.empty() ? 0 : samples.back().time + 60;

    // From a moment the log holds, the probes found by searching the file are those of a read of it all.
    const qint64 from = samples.empty() ? 0 : samples[pick % samples.size()].time;
    LoadTimes::PageLoadHistory held(path);
    held.HoldFrom(from);
    held.Refresh();
    std::vector<LogLines::LoadSample> want;
    for (const auto& s : samples)
        if (s.time >= from)
            want.push_back(s);
    std::vector<LogLines::LoadSample> got;
    for (const auto& s : held.Samples())
        if (s.time >= from)
            got.push_back(s);
    Fuzz::Expect(got.size() == want.size(), "a read from a moment finds every probe of it on");

    // Summarised on one thread or in parts on several, the same counts.
    const LoadTimes::LoadSummary one =
        summarise(path, LoadTimes::LoadSummary::kNoStart, now, qint64(1) << 40);
    const LoadTimes::LoadSummary parts = summarise(path, LoadTimes::LoadSummary::kNoStart, now, 64);
    Fuzz::Expect(one.Loads() == parts.Loads() && one.FailedLoads() == parts.FailedLoads(),
                 "the summary does not depend on how the log was shared among threads");
    Fuzz::Expect(one.LoadPercentile(50) == parts.LoadPercentile(50),
                 "the same median on any number of threads");

    const LoadTimes::Timeline none;
    for (LoadTimes::Range range : {LoadTimes::Range::Day, LoadTimes::Range::Everything}) {
        const LoadTimes::Span span = LoadTimes::RangeSpan(range, now, none, samples);
        LoadTimes::TextsOf(LoadTimes::ComputeFigures(none, samples, span));
        LoadTimes::TextsOf(LoadTimes::ComputeFigures(none, one, span));
        LoadTimes::Downsample(samples, span, 100, none);
        LoadTimes::Downsample(one, span, 100, none);
    }
    return 0;
}
