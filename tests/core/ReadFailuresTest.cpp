/*
 * Checks how ReadFailures decides whether an account index counts as failed. Note takes the read
 * outcomes of one index in order, and Failed answers from the latest outcome that bears on access.
 * AccessFailed sets the failure. Completed, SkippedNoFile and BadDateOrTime clear it.
 * SkippedThrottled and SkippedNegativeId leave the earlier answer as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "view/ReadFailures.h"

namespace marlox {
namespace {

TEST(ReadFailuresTest, TheLastLoadThatReadDecides) {
    struct Case {
        const char* name;
        std::vector<ReadOutcome> outcomes;  // of one account, in order
        bool failed;
    };
    const Case cases[] = {
        {"never loaded", {}, false},
        {"could not open", {ReadOutcome::AccessFailed}, true},
        {"read after a failure", {ReadOutcome::AccessFailed, ReadOutcome::Completed}, false},
        {"failed after a read", {ReadOutcome::Completed, ReadOutcome::AccessFailed}, true},
        {"throttled keeps the failure", {ReadOutcome::AccessFailed, ReadOutcome::SkippedThrottled}, true},
        {"throttled keeps the success", {ReadOutcome::Completed, ReadOutcome::SkippedThrottled}, false},
        {"the log went away", {ReadOutcome::AccessFailed, ReadOutcome::SkippedNoFile}, false},
        {"a bad line is no access failure", {ReadOutcome::AccessFailed, ReadOutcome::BadDateOrTime}, false},
        {"no account keeps the failure", {ReadOutcome::AccessFailed, ReadOutcome::SkippedNegativeId}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFailures failures;
        for (const ReadOutcome outcome : c.outcomes) failures.Note(3, outcome);
        EXPECT_EQ(failures.Failed(3), c.failed);
        // Notes for index 3 must not spill onto its neighbours.
        EXPECT_FALSE(failures.Failed(2)) << "another account";
        EXPECT_FALSE(failures.Failed(4)) << "another account";
    }
}

// A negative index is dropped by Note, and an index that was never noted answers false.
TEST(ReadFailuresTest, IndexesOutsideTheTableAreNeverFailed) {
    ReadFailures failures;
    failures.Note(-1, ReadOutcome::AccessFailed);
    EXPECT_FALSE(failures.Failed(-1));
    EXPECT_FALSE(failures.Failed(1000));
    failures.Note(0, ReadOutcome::AccessFailed);
    EXPECT_TRUE(failures.Failed(0));
    EXPECT_FALSE(failures.Failed(1));
}

}  // namespace
}  // namespace marlox
