/*
 * Runs single page checks on a real monitor form. SetUp loads the form over the components in the
 * build folder, startProbe calls the timer handler directly instead of waiting for the timer, and
 * the event loop then turns until the form lets go of mIE. The outcome is read back from the
 * form's page-load log.
 */
#include "RealProbe.h"

#include "Clock.h"
#include "CreateObject.h"
#include "IUrlCache.h"
#include "MsgBox.h"
#include "ProcessTree.h"

#include <QLineEdit>
#include <QTest>
#include <unistd.h>

void RealProbe::SetUp()
{
    SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
    SetMsgBoxResponder([](const QString&, int, const QString&) { return int(Vb::vbOK); });
    form = std::make_unique<frmTavisent>();
    ASSERT_TRUE(form->Form_Load());
}

void RealProbe::TearDown()
{
    form.reset();
    // A released helper ends by itself in a moment; the sandbox's folders go only after it has.
    EXPECT_TRUE(ProcessTree::AllGoneWithin(ProcessTree::OwnHelpers(), 10000))
        << "a browser helper still runs";
    // qWaitFor keeps handling events between its polls, so work that depends on the event loop
    // still goes on here.
    EXPECT_TRUE(QTest::qWaitFor([] { return ProcessTree::Unreaped(getpid()).isEmpty(); }, 10000))
        << "an ended browser helper was never collected";
    SetUrlCache(nullptr);
    SetComponentFolder({});
}

void RealProbe::startProbe(const QString& address)
{
    form->Text1[0]->setText(address);
    form->LastPerformanceTime = ZeroDate();
    form->Timer4_Timer();
}

bool RealProbe::waitForCompletion(int limitMs)
{
    return QTest::qWaitFor([this] { return !form->mIE; }, limitMs);
}

QByteArray RealProbe::probe(const QString& address)
{
    startProbe(address);
    EXPECT_TRUE(form->mIE) << "no browser was made";
    EXPECT_TRUE(waitForCompletion()) << "no completion";
    return lastEntry();
}

QByteArray RealProbe::lastEntry() const
{
    const QByteArray log = Sandbox::ReadAll(form->PageLoadLogPath);
    // The 2 steps over the CRLF itself: in "a\r\nb" the last break is at 1, so mid(3) gives "b".
    return log.mid(log.lastIndexOf("\r\n") + 2);
}
