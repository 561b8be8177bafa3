/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dovren.h"

namespace dovren::testing_files {

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    // mkdtemp replaces the XXXXXX in pattern's own buffer, which std::string::data() leaves
    // writable, and returns the name of the new folder.
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, so the destructor cannot
        // throw.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Only joins the name to the folder; it does not create the file or its parent folders.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string read_text(const std::string& path) {
    // Binary mode reads the bytes unchanged. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::string& path, const std::string& text) {
    // trunc replaces any earlier content; parent folders must already exist.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

struct ControllerDeleter {
    void operator()(DovrenController* c) const { dovren_controller_destroy(c); }
};
using Controller = std::unique_ptr<DovrenController, ControllerDeleter>;

// The text of a string the C interface handed over, which is then released.
inline std::string take(char* owned) {
    // Returns "<null>" for a null pointer, so a comparison shows it plainly and nothing is
    // released.
    if (owned == nullptr) {
        return "<null>";
    }
    std::string text(owned);
    dovren_c_string_release(owned);
    return text;
}

}  // namespace dovren::testing_files
