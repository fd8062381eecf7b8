#pragma once

#include <string>

// The desk a test binary runs on, its own and not the caller's: one fresh folder per run holds the
// home, every XDG_* folder and the temporary folder; the session bus named is one where nothing
// listens (a test that needs a bus, a secret store or a notification server starts its own); no
// display is inherited. Made before the application object, removed when the run ends.
class TestDesk
{
public:
    TestDesk();
    ~TestDesk();
    TestDesk(const TestDesk&) = delete;
    TestDesk& operator=(const TestDesk&) = delete;

private:
    std::string m_root;
};
