#pragma once

#include <QProcess>

// Ties a peer a test starts (an X server, a private bus, a mail server, ...) to the test process: the
// kernel ends the peer when the test process ends, however it ends (a failed assertion that skips
// the fixture's stop, a crash, SIGKILL). Call before start().
void TieToTest(QProcess& process);
