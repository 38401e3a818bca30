/*
 * Drives AwakeService through a fake backend that logs each call, so the tests can compare both
 * the number and the order of the calls. The service owns its backend, so the log sits in a
 * separate Calls object that the test keeps and that has to outlive the service. The last test
 * swaps in the logind backend and points the system bus address at a missing socket.
 */
#include "gateway/awake_service.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gateway/logind_awake.hpp"

using namespace velmora;

namespace {

// Records every call; the next assertions can be made to fail.
struct Calls {
    std::vector<std::string> log;
    int failures = 0; // assertions still to refuse
    // Raised before use, so the first granted id is 101; a refused request uses up no number.
    std::uint32_t next = 100;
};

class FakeBackend : public AwakeBackend {
public:
    explicit FakeBackend(Calls& calls) : calls_(calls) {}

    std::optional<std::uint32_t> createAssertion(const std::string& name) override
    {
        // Logged before the refusal check, so a failed attempt also shows up as a "create" entry.
        calls_.log.push_back("create " + name);
        if (calls_.failures > 0) {
            --calls_.failures;
            return std::nullopt;
        }
        return ++calls_.next;
    }
    void releaseAssertion(std::uint32_t id) override { calls_.log.push_back("release " + std::to_string(id)); }
    void beginActivity(const std::string& reason) override { calls_.log.push_back("begin " + reason); }
    void endActivity() override { calls_.log.push_back("end"); }

private:
    Calls& calls_;
};

// Has to equal the text the service passes to both beginActivity and createAssertion, since the
// logs are compared word for word.
const std::string reason = "Velmora answers Siri on this Mac";

} // namespace

TEST(AwakeService, TwoHoldsTakeOneAssertionAndOneActivityAndOneReleaseGivesBothUp)
{
    Calls calls;
    AwakeService awake(std::make_unique<FakeBackend>(calls));
    EXPECT_FALSE(awake.isHeld());
    EXPECT_EQ(awake.assertionID(), 0u);

    EXPECT_TRUE(awake.hold());
    EXPECT_TRUE(awake.hold());
    EXPECT_TRUE(awake.isHeld());
    EXPECT_EQ(awake.assertionID(), 101u);
    awake.release();
    EXPECT_FALSE(awake.isHeld());
    EXPECT_EQ(awake.assertionID(), 0u);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"begin " + reason, "create " + reason, "release 101", "end"}));
}

TEST(AwakeService, ReleaseWithNothingHeldDoesNothing)
{
    Calls calls;
    AwakeService awake(std::make_unique<FakeBackend>(calls));
    awake.release();
    EXPECT_TRUE(awake.hold());
    awake.release();
    awake.release();
    // The one successful hold accounts for all four entries: begin, create, release, end. The
    // releases before and after it add none.
    EXPECT_EQ(calls.log.size(), 4u);
}

TEST(AwakeService, FailedAssertionKeepsTheActivityAndIsRetriedWithoutASecondOne)
{
    Calls calls;
    calls.failures = 1;
    AwakeService awake(std::make_unique<FakeBackend>(calls));
    EXPECT_FALSE(awake.hold());
    EXPECT_FALSE(awake.isHeld());
    EXPECT_TRUE(awake.hold());
    // One "begin" with two "create" entries: the second hold retries only the assertion, on the
    // activity the first one left running.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"begin " + reason, "create " + reason, "create " + reason}));

    // Clearing the log leaves the id counter and the held assertion alone, so the release below
    // still names 101.
    calls.log.clear();
    calls.failures = 1;
    awake.release();
    EXPECT_FALSE(awake.hold()); // activity only again
    awake.release();            // ends that activity
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{"release 101", "end", "begin " + reason, "create " + reason, "end"}));
}

TEST(AwakeService, HoldAfterReleaseTakesNewOnesAndTheEndReleasesThem)
{
    // Declared outside the block because the service's destruction still writes "release 102" and
    // "end" into it.
    Calls calls;
    {
        AwakeService awake(std::make_unique<FakeBackend>(calls));
        EXPECT_TRUE(awake.hold());
        awake.release();
        EXPECT_TRUE(awake.hold());
        EXPECT_EQ(awake.assertionID(), 102u);
    }
    EXPECT_EQ(calls.log, (std::vector<std::string>{"begin " + reason, "create " + reason, "release 101", "end",
                                                   "begin " + reason, "create " + reason, "release 102", "end"}));
}

TEST(AwakeService, WithoutASystemBusNothingIsHeld)
{
    // Where no logind can be reached (CI, containers) keep-awake reports false instead of failing.
    const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Copied because setenv may invalidate the pointer that getenv returned; after that, `saved`
    // only tells whether the variable was set.
    const std::string before = saved ? saved : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/velmora-test-bus", 1);
    {
        AwakeService awake(makeLogindAwakeBackend());
        EXPECT_FALSE(awake.hold());
        EXPECT_FALSE(awake.isHeld());
        EXPECT_EQ(awake.assertionID(), 0u);
        awake.release();
    }
    if (saved)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", before.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}
