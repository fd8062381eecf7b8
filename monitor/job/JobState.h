#pragma once

#include <QString>

// The monitor's state, shown in the status bar's second panel.
enum class JobState {
    Idle,         // no job: at start, after Stop
    Safe,         // a job runs and the server is up, or not known yet
    Alert,        // a job runs and the server is down: the alarm sounds and Stop is refused
    NameNotFound, // the job ended because the server's name did not resolve
};

// The panel's text for each state.
QString StatusText(JobState state);

// Which of the window's three pictures the window shows.
enum class WindowPicture { Normal, Alert, AlternateAlert };
