/*
 * Checks that a SocketHold puts its own handlers on a socket for as long as it lives and gives the
 * owner's back when it goes, and that holding one socket leaves another free.
 */
#include "mail/SocketHold.h"
#include "tests/mail/MailTestSupport.h"

#include <gtest/gtest.h>

using SocketHoldTest = MailSessionTest;

TEST_F(SocketHoldTest, TheSessionHearsTheSocketWhileItHoldsItAndTheOwnerAfterwards)
{
    int ownerHeard = 0;
    int sessionHeard = 0;
    Socket->DataArrival = [&](int32_t) { ++ownerHeard; };
    EXPECT_FALSE(SocketHold::IsHeld(*Socket));
    {
        const SocketHold hold(*Socket, {[&](int32_t) { ++sessionHeard; }, {}, {}, {}, {}});
        EXPECT_TRUE(SocketHold::IsHeld(*Socket));
        // The handler is called by hand, without a connection, so only who hears the event is
        // tested.
        Socket->DataArrival(3);
        EXPECT_EQ(sessionHeard, 1);
        EXPECT_EQ(ownerHeard, 0);
    }
    EXPECT_FALSE(SocketHold::IsHeld(*Socket));
    Socket->DataArrival(3);
    EXPECT_EQ(ownerHeard, 1);
    EXPECT_EQ(sessionHeard, 1);
}

TEST_F(SocketHoldTest, ASecondSocketIsFreeWhileTheFirstIsHeld)
{
    const std::unique_ptr<IWinsock> other = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
    const SocketHold hold(*Socket, {[](int32_t) {}, {}, {}, {}, {}});
    EXPECT_TRUE(SocketHold::IsHeld(*Socket));
    EXPECT_FALSE(SocketHold::IsHeld(*other));
}
