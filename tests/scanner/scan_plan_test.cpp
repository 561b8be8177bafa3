// SPDX-License-Identifier: GPL-3.0-or-later
// What a scan loads again, decided from the records of the scans before it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "scan_plan.h"
#include "scan_worker_process.h"

namespace quorvin::marnic {
namespace {

// Two fingerprints that differ in both fields. Setting a candidate to kNew while its records still
// hold kOld makes that bundle look changed.
const Fingerprint kOld{100, 1};
const Fingerprint kNew{120, 2};

// A VST3 bundle "/v/A.vst3" and an LV2 bundle "/l/b.lv2" with two plug-ins, both
// finished by the last scan; each test changes one thing.
struct Records {
    // The order of candidates fixes the indices that ScanItem, skipped, failuresOf and
    // listedOwners use: 0 is the VST3 bundle and 1 is the LV2 bundle.
    std::vector<ScanCandidate> candidates{{kVst3Format, "/v/A.vst3", kOld},
                                          {kLv2Format, "/l/b.lv2", kOld}};
    std::vector<FailedPlugin> failed;
    // The fourth field is the failure count the tests raise, and the last field lists the
    // identifiers that the bundle's scan put on the list.
    std::vector<ScannedBundle> finished{{kVst3Format, "/v/A.vst3", kOld, 0, {"vst-a"}},
                                        {kLv2Format, "/l/b.lv2", kOld, 0, {"lv2-x", "lv2-y"}}};
    // Each entry gives an identifier, a format, a VST3 path or an LV2 URI, and the flag for an LV2
    // entry listed without a category.
    std::vector<ListedPlugin> listed{{"vst-a", kVst3Format, "/v/A.vst3", false},
                                     {"lv2-x", kLv2Format, "urn:x", false},
                                     {"lv2-y", kLv2Format, "urn:y", false}};
    // Counts the calls to the LV2 reader, so a test can check that the reader runs only when an
    // LV2 bundle has to be loaded.
    int lv2Reads = 0;

    // Builds a plan from the current fields. The reader maps the LV2 bundle to its two URIs, and
    // each call to it is counted.
    ScanPlan Plan() {
        return PlanScan(candidates, failed, finished, listed, [this] {
            ++lv2Reads;
            return Lv2PluginMap{{"/l/b.lv2", {"urn:x", "urn:y"}}};
        });
    }
};

TEST(ScanPlan, UnchangedBundlesAreNotLoadedAgain) {
    Records records;
    const ScanPlan plan = records.Plan();
    EXPECT_TRUE(plan.items.empty());
    EXPECT_EQ(plan.unchangedCount, 2);
    EXPECT_EQ(plan.skipped, (std::vector<bool>{true, true}));
    // For each listed entry, this is the index of the candidate that owns it: vst-a belongs to 0,
    // and lv2-x and lv2-y belong to 1.
    EXPECT_EQ(plan.listedOwners, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(plan.finished.size(), 2u);
    EXPECT_EQ(records.lv2Reads, 0);  // no LV2 bundle to load: the slow read is spared
}

// Each change that makes a bundle load again, and what loads.
TEST(ScanPlan, WhatChangedIsLoadedAgain) {
    struct Case {
        const char* what;
        void (*change)(Records&);
        std::vector<ScanItem> items;
    };
    // An item names a candidate and, for LV2, one plug-in URI. A VST3 bundle loads whole, so its
    // URI is empty.
    const Case cases[] = {
        {"a new version of the VST3 bundle",
         [](Records& r) { r.candidates[0].fingerprint = kNew; },
         {{0, ""}}},
        {"a plug-in of the LV2 bundle left the list",
         [](Records& r) { r.listed.pop_back(); },
         {{1, "urn:x"}, {1, "urn:y"}}},
        {"an LV2 entry listed before classes were read",
         [](Records& r) { r.listed[1].lv2WithoutCategory = true; },
         {{1, "urn:x"}, {1, "urn:y"}}},
        {"its failures were forgotten (Rescan All)",
         [](Records& r) { r.finished[1].failures = 1; },
         {{1, "urn:x"}, {1, "urn:y"}}},
        {"an LV2 plug-in that failed in this version stays out",
         [](Records& r) {
             r.candidates[1].fingerprint = kNew;
             // The failure carries the bundle's current fingerprint, so only urn:y stays out and
             // urn:x still loads.
             r.failed.push_back({kLv2Format, "/l/b.lv2", "urn:y", kNew, "crashed"});
         },
         {{1, "urn:x"}}},
        {"a failure of an older version is forgotten",
         [](Records& r) {
             r.candidates[1].fingerprint = kNew;
             // A failure recorded under kOld does not match the bundle's kNew, so it is dropped
             // and urn:y loads again.
             r.failed.push_back({kLv2Format, "/l/b.lv2", "urn:y", kOld, "crashed"});
         },
         {{1, "urn:x"}, {1, "urn:y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records records;
        c.change(records);
        const ScanPlan plan = records.Plan();
        EXPECT_EQ(plan.items, c.items);
        // Every case has at least one item, so front() is valid. The reader runs once exactly when
        // an item belongs to the LV2 bundle.
        EXPECT_EQ(records.lv2Reads, c.items.front().candidate == 1 ? 1 : 0);
    }
}

TEST(ScanPlan, AFailedVst3BundleWaitsForANewVersionAndLeavesTheList) {
    Records records;
    records.candidates[0].fingerprint = kNew;
    records.failed.push_back({kVst3Format, "/v/A.vst3", "", kNew, "hung"});
    // plan.failed keeps a duplicate record once, so failuresOf[0] counts 1 and not 2.
    records.failed.push_back({kVst3Format, "/v/A.vst3", "", kNew, "hung"});  // once only
    const ScanPlan plan = records.Plan();
    EXPECT_TRUE(plan.items.empty());
    EXPECT_EQ(plan.failed.size(), 1u);
    EXPECT_EQ(plan.failuresOf[0], 1);
    EXPECT_TRUE(plan.skipped[0]);
    // -1 means vst-a has no owning candidate, so it leaves the list.
    EXPECT_EQ(plan.listedOwners[0], -1);
    ASSERT_EQ(plan.finished.size(), 2u);
    // The failed bundle's record comes last, with one failure and no identifiers.
    EXPECT_EQ(plan.finished.back().failures, 1);
    EXPECT_TRUE(plan.finished.back().identifiers.empty());
}

TEST(ScanPlan, WhatBelongsToNoBundleLeavesTheList) {
    Records records;
    records.candidates.pop_back();  // the LV2 bundle was removed
    records.listed.push_back({"vst-gone", kVst3Format, "/v/Gone.vst3", false});
    // With the LV2 candidate gone, its entries, the unknown vst-gone and the failure against b.lv2
    // all lose their owner. Only the VST3 bundle counts as unchanged.
    records.failed.push_back({kLv2Format, "/l/b.lv2", "urn:x", kOld, "crashed"});
    const ScanPlan plan = records.Plan();
    EXPECT_EQ(plan.listedOwners, (std::vector<int>{0, -1, -1, -1}));
    EXPECT_TRUE(plan.failed.empty());
    EXPECT_EQ(plan.unchangedCount, 1);
}

TEST(UniqueFdTest, ClosesWhatItOwnsOnce) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        UniqueFd read(ends[0]);
        UniqueFd moved(std::move(read));
        // A moved-from UniqueFd tests false, so only moved still owns ends[0].
        EXPECT_FALSE(read);
        EXPECT_EQ(moved.get(), ends[0]);
        UniqueFd write(ends[1]);
        write = UniqueFd();  // closed here
        char byte = 0;
        // read() returns 0, end of file, only when no write end is open, which proves that
        // assigning the empty UniqueFd closed ends[1].
        EXPECT_EQ(::read(moved.get(), &byte, 1), 0);  // the writing end is gone
    }
    // F_GETFD fails on a descriptor that is no longer open.
    EXPECT_EQ(fcntl(ends[0], F_GETFD), -1);  // and the reading end with its owner
}

}  // namespace
}  // namespace quorvin::marnic
