// The Load Times chart and the secret store are parts loaded from libraries of their own when first
// used. A part that is missing says so where the user asked for it, and nothing else breaks.

#include "secrets/ISecretStore.h"
#include "secrets/PartSecretStore.h"
#include "tests/scenarios/extras/ExtrasFixture.h"

#include <QApplication>
#include <QTemporaryDir>

namespace
{
bool anyLoadTimesWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Load Times"))
            return true;
    return false;
}
} // namespace

TEST_F(ExtrasWindow, AMissingLoadTimesPartSaysSoAndOpensNothing)
{
    QTemporaryDir empty;
    SetComponentFolder(empty.path());
    action("mnuLoadTimes")->trigger();
    SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.startsWith("The Load Times window cannot be opened: "))
        << boxes[0].prompt.toStdString();
    EXPECT_TRUE(boxes[0].prompt.contains("TavisentLoadTimes.so"));
    EXPECT_FALSE(anyLoadTimesWindow());

    // Once the part is there again, the same entry opens the window.
    action("mnuLoadTimes")->trigger();
    EXPECT_TRUE(anyLoadTimesWindow());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST(PartSecretStore, AMissingPartIsAStoreThatCannotBeReachedNamingTheFile)
{
    QTemporaryDir empty;
    SetComponentFolder(empty.path());
    PartSecretStore store(1000);
    try {
        store.ReadPassword(QStringLiteral("Tavisent"), QStringLiteral("someone"));
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Number(), ISecretStore::NoSecretStore);
        EXPECT_TRUE(e.Description().contains("TavisentKeychain.so")) << e.Description().toStdString();
    }
    SetComponentFolder({});
}
