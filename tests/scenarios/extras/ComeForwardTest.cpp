#include "tests/scenarios/extras/ExtrasFixture.h"

#include "monitor/window/RunningInstance.h"
#include "platform/core/AppPaths.h"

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

// Where the running window is when the program is started again.
enum class Place { Tray, TaskBar, InView };

struct SecondStartRow {
    const char* name;
    Place place;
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

class SecondStart : public SecondStarts, public ::testing::WithParamInterface<SecondStartRow>
{
protected:
    void putAway(Place place)
    {
        switch (place) {
        case Place::Tray:
            form->SetTrayAvailability([] { return true; });
            form->setWindowState(Qt::WindowMinimized);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000)) << "not in the tray";
            ASSERT_TRUE(ui->tray()->isVisible());
            break;
        case Place::TaskBar:
            // No notification area: the minimised window stays on the task bar.
            form->SetTrayAvailability([] { return false; });
            form->setWindowState(Qt::WindowMinimized);
            QCoreApplication::processEvents();
            ASSERT_TRUE(form->isVisible());
            ASSERT_TRUE(form->windowState() & Qt::WindowMinimized);
            break;
        case Place::InView:
            break;
        }
    }
    bool inView() const { return form->isVisible() && !(form->windowState() & Qt::WindowMinimized); }
};

const SecondStartRow kSecondStarts[] = {
    {"FromTheTray", Place::Tray, Leftover::Nothing},
    {"FromTheTrayPastALeftoverFile", Place::Tray, Leftover::RegularFile},
    {"FromTheTrayPastADeadSocket", Place::Tray, Leftover::DeadSocket},
    {"FromTheTaskBar", Place::TaskBar, Leftover::Nothing},
    {"AlreadyInView", Place::InView, Leftover::Nothing},
};

} // namespace

// The person starts the program again while it runs. The running window comes forward where it was,
// whatever a killed instance left behind, and the new start then says the program runs and ends: the
// window the person asked for does not wait behind the box.
TEST_P(SecondStart, BringsTheRunningWindowForward)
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
    const QRect placed = form->geometry();
    ASSERT_NO_FATAL_FAILURE(putAway(GetParam().place));

    // The person takes a moment to read the box; the window is back meanwhile.
    bool inViewAtTheBox = false;
    onBox = [&](const QString&) { inViewAtTheBox = QTest::qWaitFor([&] { return inView(); }, 5000); };
    startAgain();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, QStringLiteral("Tavisent is already running."));
    EXPECT_EQ(boxes[0].style, int(Vb::vbOKOnly));
    EXPECT_TRUE(inViewAtTheBox) << "the window waited for the box's OK";

    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(); }, 5000)) << "the running window stayed away";
    EXPECT_FALSE(ui->tray()->isVisible()) << "the tray icon goes as the window comes back";
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), 2000));
    EXPECT_EQ(form->geometry(), placed) << "it comes back where it was, at its size";
}

INSTANTIATE_TEST_SUITE_P(Where, SecondStart, ::testing::ValuesIn(kSecondStarts),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
// A local client of the instance socket that connects and never says a word.
int silentClient(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(),
                std::min(size_t(name.size()), sizeof address.sun_path - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// How many of the clients the monitor still holds (those it let go read an end of stream).
int stillHeld(const std::vector<int>& clients)
{
    int held = 0;
    for (const int fd : clients) {
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        held += (n < 0 && errno == EAGAIN) ? 1 : 0;
    }
    return held;
}
} // namespace

// Local clients that connect and never knock are held a second at most, and never more than a few
// at once, so they cannot take the descriptors the checks need; a real second start still gets through.
TEST_F(SecondStarts, SilentClientsAreLetGoAndASecondStartStillComesThrough)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    std::vector<int> clients;
    for (int i = 0; i < 40; ++i) {
        const int fd = silentClient(socketPath());
        ASSERT_GE(fd, 0) << std::strerror(errno);
        clients.push_back(fd);
        QCoreApplication::processEvents();
    }
    QTest::qWait(300);
    EXPECT_LE(stillHeld(clients), 8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stillHeld(clients) == 0; }, 1800))
        << stillHeld(clients) << " silent clients still held after 1.8 s";
    for (const int fd : clients)
        ::close(fd);

    form->SetTrayAvailability([] { return true; });
    form->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
    startAgain();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 5000)) << "the knock was not heard";
}
