// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include "dovren.h"
#include "test_files.h"

namespace {

using dovren::testing_files::read_text;
using dovren::testing_files::TempDir;
using dovren::testing_files::write_text;

class RecentFiles : public testing::Test {
protected:
    RecentFiles() { dovren_recent_files_set_cache_file_path(c(), path.c_str()); }

    DovrenController* c() { return controller.get(); }
    std::vector<std::string> entries() {
        std::vector<std::string> out;
        const uint64_t n = dovren_recent_files_number_of_entries(c());
        for (uint64_t i = 0; i < n; ++i) {
            char* entry = dovren_recent_files_copy_entry_at_index(c(), i);
            out.emplace_back(entry);
            dovren_c_string_release(entry);
        }
        return out;
    }
    void insert(const std::string& p) {
        dovren_recent_files_insert_or_update_entry(c(), p.c_str());
    }

    TempDir dir;
    std::string path = dir.file("data/morvane_recent_files.txt");
    std::unique_ptr<DovrenController, void (*)(DovrenController*)> controller{
        dovren_controller_create(), dovren_controller_destroy};
    using L = std::vector<std::string>;
};

TEST_F(RecentFiles, MostRecentFirstAndAtMostTen) {
    EXPECT_EQ(entries(), L{});  // no file yet: an empty list
    insert("/a.morvane");
    insert("/b.morvane");
    insert("/c.morvane");
    insert("/a.morvane");  // already in the list: moves to the front
    EXPECT_EQ(entries(), (L{"/a.morvane", "/c.morvane", "/b.morvane"}));
    EXPECT_EQ(read_text(path), "[\n  \"/a.morvane\",\n  \"/c.morvane\",\n  \"/b.morvane\"\n]");
    insert("/a.morvane/");  // another spelling is another entry
    EXPECT_EQ(entries().size(), 4u);

    for (int i = 0; i < 10; ++i) {
        insert("/p" + std::to_string(i) + ".morvane");
    }
    const L listed = entries();
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed.front(), "/p9.morvane");
    EXPECT_EQ(listed.back(), "/p0.morvane");
    EXPECT_EQ(read_text(path).find("/a.morvane"), std::string::npos);

    char* beyond = dovren_recent_files_copy_entry_at_index(c(), 99);
    EXPECT_STREQ(beyond, "");
    dovren_c_string_release(beyond);
}

TEST_F(RecentFiles, DeleteAndClear) {
    insert("/a.morvane");
    insert("/b.morvane");
    write_text(path, "[\"/b.morvane\", \"/a.morvane\", \"marker\"]");  // changed behind our back
    dovren_recent_files_delete_entry(c(), "/not-listed.morvane");
    EXPECT_NE(read_text(path).find("marker"), std::string::npos);  // not rewritten
    dovren_recent_files_delete_entry(c(), "/b.morvane");
    EXPECT_EQ(entries(), (L{"/a.morvane"}));
    dovren_recent_files_clear_all_entries(c());
    EXPECT_EQ(entries(), L{});
    EXPECT_EQ(read_text(path), "[]");
}

TEST_F(RecentFiles, StoredListIsReadOnceAndKeptOnChanges) {
    std::filesystem::create_directories(dir.file("data"));
    write_text(path, "[\"/old1.morvane\", \"/old2.morvane\"]");
    // A change before the first read keeps what was stored.
    insert("/new.morvane");
    EXPECT_EQ(entries(), (L{"/new.morvane", "/old1.morvane", "/old2.morvane"}));
    write_text(path, "[]");
    EXPECT_EQ(entries().size(), 3u);  // not read again

    // The first entry asked for before any count (reopening the last project) is the stored one.
    write_text(path, "[\"/last.morvane\"]");
    dovren::testing_files::Controller fresh(dovren_controller_create());
    dovren_recent_files_set_cache_file_path(fresh.get(), path.c_str());
    EXPECT_EQ(dovren::testing_files::take(dovren_recent_files_copy_entry_at_index(fresh.get(), 0)),
              "/last.morvane");
}

TEST_F(RecentFiles, UnreadableListIsReportedAndIgnored) {
    std::filesystem::create_directories(dir.file("data"));
    for (const char* text : {"{\"a\": 1}", "not json", "[1, 2]"}) {
        SCOPED_TRACE(text);
        std::unique_ptr<DovrenController, void (*)(DovrenController*)> fresh{
            dovren_controller_create(), dovren_controller_destroy};
        dovren_recent_files_set_cache_file_path(fresh.get(), path.c_str());
        write_text(path, text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(dovren_recent_files_number_of_entries(fresh.get()), 0u);
        EXPECT_NE(
            testing::internal::GetCapturedStdout().find("[ERROR] failed to load recent files list"),
            std::string::npos);
    }
    // No list yet, as on the first start: empty, and nothing to report.
    {
        std::unique_ptr<DovrenController, void (*)(DovrenController*)> first{
            dovren_controller_create(), dovren_controller_destroy};
        const std::string missing = dir.file("data/none-yet.json");
        dovren_recent_files_set_cache_file_path(first.get(), missing.c_str());
        testing::internal::CaptureStdout();
        EXPECT_EQ(dovren_recent_files_number_of_entries(first.get()), 0u);
        // Only this list's lines count: the controllers closed above log their network
        // threads' exit whenever those threads get round to it.
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("recent files"), std::string::npos);
    }
    dovren_recent_files_set_cache_file_path(c(), "no-parent.txt");
    testing::internal::CaptureStdout();
    insert("/x.morvane");
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find(
            "[ERROR] failed to save recent files list unable to get parent dir of 'no-parent.txt'"),
        std::string::npos);
    EXPECT_EQ(entries(), (L{"/x.morvane"}));  // the list in memory keeps the change
}

}  // namespace
