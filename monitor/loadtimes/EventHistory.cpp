#include "monitor/loadtimes/EventHistory.h"

#include <algorithm>

namespace LoadTimes
{

namespace
{

// A moment of the log that may not be known yet. (Not std::optional: GCC's flow analysis takes
// its value for uninitialised in the lambdas below.)
struct Moment {
    bool known = false;
    qint64 at = 0;
    void Set(qint64 t)
    {
        known = true;
        at = t;
    }
};

} // namespace

Timeline BuildTimeline(std::span<const EventRecord> events, qint64 now)
{
    Timeline t;
    // Room for every outage and job at once: a long log holds a hundred thousand of them.
    size_t downs = 0;
    size_t starts = 0;
    for (const EventRecord& e : events) {
        downs += e.code == LogEvent::kServerDown || e.code == LogEvent::kLogCreated ? 1 : 0;
        starts += e.code == LogEvent::kTestingBegins || e.code == LogEvent::kLogCreated ? 1 : 0;
    }
    t.outages.reserve(downs + 1);
    t.jobs.reserve(starts + 1);
    Moment job;
    Moment outage;
    qint64 outageOrigin = 0;
    bool outageContinues = false;
    bool outageHeld = false;
    Moment cutOutage; // the start of an outage that was open when the log was created again
    Moment last;      // the last moment the log shows the program running
    Moment createdAt; // the creation of the log just read, until its first entry
    const auto closeOutage = [&](qint64 at, bool ongoing) {
        if (outage.known)
            t.outages.push_back(
                {outage.at, std::max(at, outage.at), ongoing, outageContinues, outageOrigin, outageHeld});
        outage = {};
    };
    const auto openOutage = [&](qint64 at, bool continues, qint64 origin) {
        outage.Set(at);
        outageContinues = continues;
        outageOrigin = origin;
        outageHeld = false;
    };
    const auto closeAll = [&](qint64 at) {
        closeOutage(at, false);
        if (job.known)
            t.jobs.push_back({job.at, std::max(at, job.at), false, false, job.at});
        job = {};
    };
    // An entry that only a running job writes: the job began at its Start, or, when that entry
    // was lost with a deleted log, no later than the new log's creation.
    const auto ensureJob = [&](qint64 at) {
        if (!job.known)
            job.Set(createdAt.known ? std::min(createdAt.at, at) : at);
    };
    for (const EventRecord& e : events) {
        const qint64 lastOrNow = last.known ? last.at : e.time;
        switch (e.code) {
        case LogEvent::kLogCreated:
            // What happened between the last entry and the new log is not known.
            cutOutage = {};
            if (outage.known)
                cutOutage.Set(outageOrigin);
            closeAll(lastOrNow);
            createdAt.Set(e.time);
            last.Set(e.time);
            continue;
        case LogEvent::kProgramStarts:
            closeAll(lastOrNow);
            break;
        case LogEvent::kTestingBegins:
            closeAll(lastOrNow);
            job.Set(e.time);
            break;
        case LogEvent::kServerDown:
            ensureJob(e.time);
            if (!outage.known) {
                openOutage(e.time, false, e.time);
                outageHeld = e.alert == AlertOutcome::Paused;
            }
            break;
        case LogEvent::kServerUp:
            ensureJob(e.time);
            if (!outage.known && createdAt.known) { // the outage was under way when the log was created
                const qint64 from = std::min(createdAt.at, e.time);
                openOutage(from, cutOutage.known, cutOutage.known ? cutOutage.at : from);
            }
            closeOutage(e.time, false);
            break;
        case LogEvent::kTestingStopped:
        case LogEvent::kNameNotResolved:
            ensureJob(e.time);
            closeAll(e.time);
            break;
        case LogEvent::kProgramCloses:
            closeAll(e.time);
            break;
        default:
            continue;
        }
        createdAt = {};
        cutOutage = {};
        last.Set(e.time);
    }
    closeOutage(now, true);
    if (job.known)
        t.jobs.push_back({job.at, std::max(now, job.at), true, false, job.at});
    return t;
}

EventHistory::EventHistory(const QString& path) : m_log(path, &ParseEventLine) {}

} // namespace LoadTimes
