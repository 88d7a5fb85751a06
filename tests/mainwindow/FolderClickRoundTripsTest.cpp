// A folder's click on the server counted in round trips, the figure that
// decides how the click feels with the server some way off.
#include "PaneFixture.h"

#include "tests/support/RoundTripRelay.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/RegistrySettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

class FolderClickRoundTripsTest : public PaneTest {};

// Pumps the window's events for a moment.
void pumpAMoment() {
    QDeadlineTimer moment(50);
    while (!moment.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Whether the relay's round trips stood still for the given moments in a
// row before a minute was up.
bool standsStill(const RoundTripRelay& relay, int moments) {
    int still = 0;
    for (int tried = 0; still < moments && tried < 1200; ++tried) {
        const int last = relay.roundTrips();
        pumpAMoment();
        still = relay.roundTrips() == last ? still + 1 : 0;
    }
    return still == moments;
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderClickRoundTripsTest, ::testing::Values(DbEngine::Server),
                         dbEngineName);

// The click runs the folder's two statements (its links, their page counts),
// one round trip each once the window has read them before. The session
// each is given back after it sends its reset at once, answered while it
// idles: an exchange the relay counts too, though nothing waits for it.
TEST_P(FolderClickRoundTripsTest, AFolderClickedAgainCostsOneRoundTripAStatement) {
    const ado::ConnectionParams& server = ProgramDatabaseTest::db().params();
    RoundTripRelay relay(server.server, server.port);
    if (!relay.unavailable().isEmpty())
        GTEST_SKIP() << relay.unavailable().toStdString();
    RegSetServerName(relay.folder() + u',' + server.port);
    InitConnectionConstants();
    addFolderRow(1, "Docs");
    addFolderRow(2, "Other");
    for (int i = 1; i <= 3; ++i)
        addLinkWithId(i, 1, QStringLiteral("doc %1").arg(i),
                      QStringLiteral("/nowhere/doc%1.txt").arg(i));
    start();
    const auto showsDocs = [&] { return paneKeys().size() == 3; };
    clickNode(node(1));
    ASSERT_TRUE(pumpUntil(showsDocs));
    clickNode(node(2));
    ASSERT_TRUE(pumpUntil([&] { return paneKeys().isEmpty(); }));
    // The work the start-up left for later (the watcher's reads) is over
    // once the window's round trips stand still a while.
    ASSERT_TRUE(standsStill(relay, 20)) << "the window kept asking the server";

    const int before = relay.roundTrips();
    clickNode(node(1));
    ASSERT_TRUE(pumpUntil(showsDocs));
    // The resets go out as the sessions are given back, which may be just
    // after the rows are painted; anything more would come soon after.
    pumpUntil([&] { return relay.roundTrips() - before >= 2 + 2; });
    ASSERT_TRUE(standsStill(relay, 5)) << "the window kept asking the server";
    EXPECT_EQ(relay.roundTrips() - before, 2 + 2);
}

} // namespace
