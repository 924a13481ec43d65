// The grid: lists and ranges, seeds, the task order and the job array's index list.
#include "app/sweep/grid.h"

#include <gtest/gtest.h>

#include "app/options/command_line.h"
#include "app/sweep/gather.h"
#include "app/sweep/slurm.h"

namespace sweep {
namespace {

// Checks how the text of axes and seeds becomes a grid, how a task number maps to parameter values
// and a seed, and how numbers and id lists are written back as text. ParseAxis and ParseSeeds read
// the parts a Grid is made of, TaskCount gives its size and TaskAt picks one task by its id. The
// tests are mostly tables of input and expected result and share no state, so a new case is
// usually just a new row.
TEST(SweepGrid, ListsAndRangesExpandToTheirValues) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"gM2P=5,10,20", {5, 10, 20}},
        {"c=1:3:0.5", {1, 1.5, 2, 2.5, 3}},
        {"c=0:0.3:0.1", {0, 0.1, 0.2, 0.3}},  // 3 * 0.1 > 0.3 in doubles: still ends on 0.3
        {"c=0:1:0.1",
         {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},  // no 0.30000000000000004
        {"c=1:2.9:0.5", {1, 1.5, 2, 2.5}},                      // stop not hit: not included
        {"c=3:1:-1", {3, 2, 1}},                                // downwards
        {"c=2:2:1", {2}},
        {"Ibias=-1,+2,1e-3", {-1, 2, 0.001}},
        {"c=-0.2:0.2:0.1", {-0.2, -0.1, 0, 0.1, 0.2}},
    };
    for (const Case& c : cases) {
        Axis a;
        std::string error;
        ASSERT_TRUE(ParseAxis(c.text, &a, &error)) << c.text << ": " << error;
        // The doubles are compared exactly, with no tolerance, so a range has to give the very
        // number its literal would give.
        EXPECT_EQ(a.values, c.values) << c.text;
        EXPECT_EQ(a.name, std::string(c.text).substr(0, std::string(c.text).find('=')));
    }
}

// Each text has to fail for its own reason. Only a fragment of the message is looked for, so the
// wording around it may change without touching the table.
TEST(SweepGrid, MalformedListsAndRangesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"gM2P", "NAME=LIST"},
        {"=1,2", "NAME=LIST"},
        {"gM2P=", "empty list"},
        {"gM2P=1,,2", "empty item"},
        {"gM2P=1,", "empty item"},
        {"gM2P=1,x", "'x' is not a number"},
        {"gM2P=1,2,1", "given twice"},
        {"gM2P=nan", "not a number"},
        {"gM2P=1,inf", "not a number"},
        {"gM2P=1:3", "three numbers"},
        {"gM2P=1:3:1:1", "three numbers"},
        {"gM2P=1:3:", "three numbers"},
        {"gM2P=1:3:0", "step of a range cannot be 0"},
        {"gM2P=1:3:-1", "points away"},
        {"gM2P=3:1:1", "points away"},
        {"gM2P=0:1:1e-9", "too many values"},
        {"gM2P=0,5:6:1", "three numbers"},
        {"c=1:1.0000000000000002:1e-16", "gives 1 more than once"},  // 1, 1, 1 after rounding
        {"c=1e15:1.00000000000001e15:1", "more than once"},
    };
    for (const Case& c : cases) {
        Axis a;
        std::string error;
        EXPECT_FALSE(ParseAxis(c.text, &a, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(SweepGrid, SeedsAreListsAndInclusiveRanges) {
    std::vector<long> seeds;
    std::string error;
    ASSERT_TRUE(ParseSeeds("1-3,7,10-11", &seeds, &error)) << error;
    // Ranges include both ends and the order given is kept: 1-3 gives 1, 2, 3 and 10-11 gives 10,
    // 11.
    EXPECT_EQ(seeds, (std::vector<long>{1, 2, 3, 7, 10, 11}));
    ASSERT_TRUE(ParseSeeds("1,2147483646", &seeds, &error)) << error;
    // Seed 0 and negative seeds would run the stream of another seed: refused.
    for (const char* bad : {"", "1,", "a", "3-1", "-1", "0", "0-9", "+3", "1-2147483647", "1-3,2",
                            "5,5", "1--2", "1-99999999"}) {
        // The list covers several kinds of refusal: 1-3,2 and 5,5 repeat a seed, 3-1 runs
        // backwards, 1-2147483647 ends one past the highest seed accepted above, and 1-99999999
        // stays within the seed limits but is still refused.
        EXPECT_FALSE(ParseSeeds(bad, &seeds, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// An id counts like a number with mixed digits, the seed being the last. For task 5 with two
// seeds, 5 % 2 = 1 picks seed 20, and 5 / 2 = 2 picks the third b, 7, while a stays at its first
// value, 1.
TEST(SweepGrid, TasksRunTheFirstParameterSlowestAndTheSeedFastest) {
    Grid g;
    g.axes = {{"a", {1, 2}}, {"b", {5, 6, 7}}};
    g.seeds = {10, 20};
    uint64_t n = 0;
    ASSERT_TRUE(TaskCount(g, &n));
    ASSERT_EQ(n, 12u);
    struct Row {
        uint64_t id;
        double a, b;
        long seed;
    };
    const Row rows[] = {{0, 1, 5, 10}, {1, 1, 5, 20}, {2, 1, 6, 10},  {3, 1, 6, 20},
                        {5, 1, 7, 20}, {6, 2, 5, 10}, {10, 2, 7, 10}, {11, 2, 7, 20}};
    for (const Row& r : rows) {
        const Task t = TaskAt(g, r.id);
        EXPECT_EQ(t.id, r.id);
        EXPECT_EQ(t.values, (std::vector<double>{r.a, r.b})) << "task " << r.id;
        EXPECT_EQ(t.seed, r.seed) << "task " << r.id;
    }
    // With no axes there is one empty combination of values, so the seeds alone set the count.
    Grid seedsOnly;
    seedsOnly.seeds = {4, 5, 6};
    ASSERT_TRUE(TaskCount(seedsOnly, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(TaskAt(seedsOnly, 2).seed, 6);
    EXPECT_TRUE(TaskAt(seedsOnly, 2).values.empty());

    Grid huge;  // 2^66 tasks do not fit in a count
    huge.seeds = std::vector<long>(1 << 22);
    huge.axes = {{"a", std::vector<double>(1 << 22)}, {"b", std::vector<double>(1 << 22)}};
    // The count must be refused and not wrapped: 2^66 taken modulo 2^64 is 0, which would look
    // like an empty grid.
    EXPECT_FALSE(TaskCount(huge, &n));
}

// Reading the text back must give the identical double, including for 1/3, which has no short
// decimal form. Where a short form is exact enough, it is the one expected: 0.3 and not a string
// of 17 digits.
TEST(SweepGrid, ValuesAreWrittenSoTheBatchRunnerReadsTheSameNumber) {
    for (double v : {0.1, 1.0 / 3, -2.5e-7, 1e300, 10124.0}) {
        double back = 0;
        ASSERT_TRUE(cli::ParseFiniteNumber(FormatNumber(v), &back));
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(FormatNumber(0.3), "0.3");
    EXPECT_EQ(FormatNumber(20), "20");
}

// Both functions join neighbours into ranges, and two ids are already enough: 4, 5 becomes 4-5.
// DescribeIds separates with a comma and a blank for people, ArraySpec with a bare comma for the
// array option.
TEST(SweepGrid, IdListsAreShortenedToRuns) {
    EXPECT_EQ(DescribeIds({}), "");
    EXPECT_EQ(DescribeIds({4}), "4");
    EXPECT_EQ(DescribeIds({4, 5}), "4-5");
    EXPECT_EQ(DescribeIds({1, 4, 5, 6, 9}), "1, 4-6, 9");
    EXPECT_EQ(ArraySpec({0, 1, 2, 5, 7, 8}), "0-2,5,7-8");
    EXPECT_EQ(ArraySpec({3}), "3");
}

}  // namespace
}  // namespace sweep
