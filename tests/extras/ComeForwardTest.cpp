#include "ExtrasFixture.h"

#include "AppPaths.h"
#include "RunningInstance.h"

#include <QSystemTrayIcon>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace
{

// What a killed instance may leave where the running one listens.
enum class Leftover { Nothing, RegularFile, DeadSocket };

// A socket bound at `path` and closed without removing its file, as a killed instance leaves it.
bool leaveDeadSocket(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return bound;
}

struct LeftoverRow {
    const char* name;
    Leftover leftover;
};

// The running window, loaded by the test once the scene is set, and a second start of the program.
class SecondStarts : public CheckCycleEnvironment
{
protected:
    void SetUp() override
    {
        RefuseBrowsers();
        CheckCycleEnvironment::SetUp();
    }
    void TearDown() override
    {
        ui.reset();
        form.reset();
        CheckCycleEnvironment::TearDown();
        AllowBrowsers();
    }
    void openWindow()
    {
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ui = std::make_unique<FormDriver>(form.get());
    }
    // The program started again: its window is refused at load and goes.
    static void startAgain()
    {
        frmTavisent second;
        EXPECT_FALSE(second.Form_Load());
        second.Form_Unload();
    }
    static QString socketPath() { return RunningInstance(ExeName()).SocketPath(); }

    std::unique_ptr<frmTavisent> form;
    std::unique_ptr<FormDriver> ui;
};

class SecondStart : public SecondStarts, public ::testing::WithParamInterface<LeftoverRow>
{
};

const LeftoverRow kLeftovers[] = {
    {"NothingLeft", Leftover::Nothing},
    {"RegularFileLeft", Leftover::RegularFile},
    {"DeadSocketLeft", Leftover::DeadSocket},
};

} // namespace

// The running window sits in the tray; the person starts the program again. The new start says the
// program runs, ends, and the running window comes back, whatever a killed instance left behind.
TEST_P(SecondStart, BringsTheRunningWindowForwardFromTheTray)
{
    switch (GetParam().leftover) {
    case Leftover::Nothing:
        ASSERT_FALSE(QFile::exists(socketPath()));
        break;
    case Leftover::RegularFile:
        Sandbox::WriteAll(socketPath(), "left by a killed instance\n");
        break;
    case Leftover::DeadSocket:
        ASSERT_TRUE(leaveDeadSocket(socketPath())) << socketPath().toStdString();
        break;
    }
    if (GetParam().leftover != Leftover::Nothing) {
        ASSERT_TRUE(QFile::exists(socketPath()));
    }

    ASSERT_NO_FATAL_FAILURE(openWindow());
    form->SetTrayAvailability([] { return true; });
    form->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000)) << "not in the tray";
    ASSERT_TRUE(ui->tray()->isVisible());

    // The person takes a moment to read the box; the window stays away until it is answered.
    bool hiddenAtTheBox = false;
    onBox = [&](const QString&) {
        QTest::qWait(300);
        hiddenAtTheBox = !form->isVisible();
    };
    startAgain();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("Tavisent is already running."));
    EXPECT_EQ(boxes[0].style, int(Vb::vbOKOnly));
    EXPECT_TRUE(hiddenAtTheBox) << "the window came forward before its box was answered";

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->isVisible() && !(form->windowState() & Qt::WindowMinimized); }, 5000))
        << "the running window stayed away";
    EXPECT_FALSE(ui->tray()->isVisible()) << "the tray icon goes as the window comes back";
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), 2000));
}

INSTANTIATE_TEST_SUITE_P(Leftovers, SecondStart, ::testing::ValuesIn(kLeftovers),
                         [](const auto& info) { return std::string(info.param.name); });

// The window already in view stays as it is, only raised: a second start does not move or resize it.
TEST_F(SecondStarts, LeaveAWindowInViewWhereItIs)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    const QRect before = form->geometry();
    startAgain();
    ASSERT_EQ(boxes.size(), 1u);
    QTest::qWait(200);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), before);
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
}
