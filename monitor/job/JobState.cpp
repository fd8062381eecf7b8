/*
 * Maps each job state to its status bar text; a value outside the enumerators falls through to an
 * empty string.
 */
#include "monitor/job/JobState.h"

QString StatusText(JobState state)
{
    switch (state) {
    case JobState::Idle:
        return QStringLiteral("Not activated");
    case JobState::Safe:
        return QStringLiteral("Running in safe mode");
    case JobState::Alert:
        return QStringLiteral("Running in alert mode");
    case JobState::NameNotFound:
        return QStringLiteral("Web Server not found");
    }
    return {};
}
