// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner program itself, run as the application runs it, against plug-ins
// built to misbehave: the list it writes is read back with xmllint.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scan_records.h"

namespace quorvin::marnic {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kPlugins = MORVANE_SCAN_PLUGINS;
const fs::path kDebianBundle = "/usr/lib/lv2/amp-swh.lv2";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// An independent reader of the list: what xmllint makes of it.
struct XmlList {
    bool wellFormed = false;
    std::vector<std::string> names;
    std::vector<std::string> files;
};

std::string Run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::vector<std::string> Attributes(const fs::path& file, const std::string& attribute) {
    const std::string output =
        Run("xmllint --xpath '//PLUGIN/@" + attribute + "' '" + file.string() + "' 2>/dev/null");
    std::vector<std::string> values;
    const std::regex pattern(attribute + "=\"([^\"]*)\"");
    for (std::sregex_iterator it(output.begin(), output.end(), pattern), end; it != end; ++it)
        values.push_back((*it)[1]);
    return values;
}

XmlList ReadWithXmllint(const fs::path& file) {
    XmlList list;
    list.wellFormed =
        fs::exists(file) && std::system(("xmllint --noout '" + file.string() + "'").c_str()) == 0;
    list.names = Attributes(file, "name");
    list.files = Attributes(file, "file");
    return list;
}

bool Contains(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A world of plug-in folders of its own: the VST3 folder handed to the scanner,
// the LV2 folder named by LV2_PATH, a home, a temporary folder and the data folder.
class ScanFolders : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("morvane-scanner-test-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        for (const char* folder : {"vst3", "lv2", "home", "tmp", "data"})
            fs::create_directories(root_ / folder);
    }
    void TearDown() override {
        if (!std::getenv("KEEP"))
            fs::remove_all(root_);
    }

    fs::path Known() const { return root_ / "data" / "known_plugins.xml"; }
    fs::path Crashed() const { return root_ / "data" / "plugins_crashed_during_scan.txt"; }

    // A bundle built by the tests, under a name of the test's choosing.
    void AddVst3(const std::string& built, const std::string& as) {
        const fs::path bundle = root_ / "vst3" / (as + ".vst3");
        const fs::path binaries = bundle / "Contents" / "x86_64-linux";
        fs::create_directories(binaries);
        fs::copy_file(
            kPlugins / "vst3" / (built + ".vst3") / "Contents" / "x86_64-linux" / (built + ".so"),
            binaries / (as + ".so"));
    }
    void AddDebianVst3(const std::string& name, const std::string& as = {}) {
        const std::string target = as.empty() ? name : as;
        const fs::path bundle = root_ / "vst3" / (target + ".vst3");
        fs::copy(fs::path("/usr/lib/vst3") / (name + ".vst3"), bundle, fs::copy_options::recursive);
        const fs::path binaries = bundle / "Contents" / "x86_64-linux";
        if (target != name)
            fs::rename(binaries / (name + ".so"), binaries / (target + ".so"));
    }
    // A copy of a Debian LV2 bundle under a new URI and name, with one of our libraries.
    fs::path AddLv2(const std::string& folder, const std::string& uri, const std::string& name,
                    const std::string& library) {
        const fs::path bundle = root_ / "lv2" / folder;
        fs::create_directories(bundle);
        for (const char* ttl : {"manifest.ttl", "plugin.ttl"}) {
            std::string text = ReadFile(kDebianBundle / ttl);
            Replace(text, "swh:amp ", "<" + uri + "> ");
            Replace(text, "plugin-linux.so", "library.so");
            Replace(text, "\"Simple amplifier\"", "\"" + name + "\"");
            std::ofstream(bundle / ttl) << text;
        }
        SetLv2Library(bundle, library);
        return bundle;
    }
    static void SetLv2Library(const fs::path& bundle, const std::string& library) {
        fs::copy_file(kPlugins / "lv2-libraries" / ("test_lv2_" + library + ".so"),
                      bundle / "library.so", fs::copy_options::overwrite_existing);
    }

    std::vector<std::string> Environment(double timeLimit) const {
        return {"HOME=" + (root_ / "home").string(), "TMPDIR=" + (root_ / "tmp").string(),
                "LV2_PATH=" + (root_ / "lv2").string() + ":" + (root_ / "lv2-again").string(),
                "MORVANE_PLUGIN_SCAN_TIME_LIMIT=" + std::to_string(timeLimit),
                "PATH=/usr/bin:/bin"};
    }

    // Starts the scanner as the application's dispatcher does: leading a process
    // group of its own. Its standard output goes to log_.
    pid_t Start(double timeLimit, const std::vector<std::string>& extraFolders = {}) {
        std::vector<std::string> arguments{MORVANE_SCANNER_EXECUTABLE, Known().string(),
                                           Crashed().string(), (root_ / "vst3").string()};
        arguments.insert(arguments.end(), extraFolders.begin(), extraFolders.end());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        auto environment = Environment(timeLimit);
        std::vector<char*> envp;
        for (auto& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = Log().string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const std::string errors = (root_ / "scan.err").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = -1;
        posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }
    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int Scan(double timeLimit = 2.0, const std::vector<std::string>& extraFolders = {}) {
        const int status = Wait(Start(timeLimit, extraFolders));
        log_ = ReadFile(Log());
        return status;
    }
    fs::path Log() const { return root_ / "scan.log"; }

    std::map<std::string, std::string> FailureReasons() const {
        std::map<std::string, std::string> reasons;
        for (const auto& failed : ReadFailedPlugins(Crashed().string()))
            reasons[failed.plugin.empty() ? fs::path(failed.bundle).filename().string()
                                          : failed.plugin] = failed.reason;
        return reasons;
    }
    std::vector<std::string> TempLeftovers() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(root_ / "tmp"))
            left.push_back(entry.path().filename().string());
        return left;
    }

    fs::path root_;
    std::string log_;
};

// Every misbehaving plug-in costs only itself: the scan goes on, the good ones
// are listed, the bad ones are on record with what they did, and the list is
// written (status 0) and readable by another XML reader.
TEST_F(ScanFolders, MisbehavingPluginsCostOnlyThemselves) {
    AddVst3("HangingFactory", "Hanging");
    AddVst3("ExitingFactory", "Exiting");
    AddVst3("AbortingLoad", "Line\nBreak");
    AddVst3("UnloadCrashing", "UnloadCrashing");
    AddDebianVst3("ZamComp");
    AddDebianVst3("ZamGate", "Zam\nGate");
    AddLv2("crashing.lv2", "urn:morvane:test:crashing", "Crashing", "crashing");
    AddLv2("good.lv2", "urn:morvane:test:good", "Good Effect", "good");
    AddLv2("odd.lv2", "urn:morvane:test:odd-name", "Odd\\bName\\twith controls", "good");
    AddLv2("non-ascii.lv2", "urn:morvane:test:non-ascii-name", "μ-Law Größe", "good");
    // The same folders reached a second time through symbolic links.
    fs::create_directory_symlink(root_ / "vst3", root_ / "vst3-again");
    fs::create_directory_symlink(root_ / "lv2", root_ / "lv2-again");

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Scan(2.0, {(root_ / "vst3-again").string()}), 0) << log_;
    // The hanging one was stopped at the time limit, not at the default 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 25s);

    const XmlList list = ReadWithXmllint(Known());
    ASSERT_TRUE(list.wellFormed) << ReadFile(Known());
    std::multiset<std::string> names(list.names.begin(), list.names.end());
    EXPECT_EQ(names, (std::multiset<std::string>{"Good Effect", "OddName with controls", "ZamComp",
                                                 "ZamComp", "ZamGate", "μ-Law Größe"}))
        << ReadFile(Known());
    // LV2 plug-ins are listed under the class they declare (swh's amplifier's).
    EXPECT_NE(ReadFile(Known()).find("category=\"Amplifier\""), std::string::npos);
    EXPECT_EQ(ReadFile(Known()).find("category=\"Plugin\""), std::string::npos);
    // A line break in a path survives as a character reference.
    EXPECT_TRUE(Contains(list.files, (root_ / "vst3").string() + "/Zam&#10;Gate.vst3"));
    // ZamComp twice: once from its own bundle, once through the module that
    // crashes when unloaded (the scanner never unloads it).
    EXPECT_TRUE(Contains(list.files, (root_ / "vst3" / "ZamComp.vst3").string()));
    EXPECT_TRUE(Contains(list.files, (root_ / "vst3" / "UnloadCrashing.vst3").string()));

    const auto reasons = FailureReasons();
    EXPECT_EQ(reasons.size(), 4u);
    EXPECT_EQ(reasons.count("Hanging.vst3") ? reasons.at("Hanging.vst3") : "", "hung");
    EXPECT_EQ(reasons.count("Line\nBreak.vst3") ? reasons.at("Line\nBreak.vst3") : "", "crashed");
    EXPECT_TRUE(reasons.count("Exiting.vst3"));  // however the worker ended
    EXPECT_EQ(
        reasons.count("urn:morvane:test:crashing") ? reasons.at("urn:morvane:test:crashing") : "",
        "crashed");
    EXPECT_TRUE(TempLeftovers().empty());
    // The LV2 library had nothing to complain about: no VST3 folder was read as
    // LV2 folder, no folder twice.
    const std::string errors = ReadFile(root_ / "scan.err");
    EXPECT_EQ(errors.find("lilv"), std::string::npos) << errors;

    // Read back by the next scan (through JUCE's own reader), every entry is
    // recognised: nothing is loaded again and the list stays as it was.
    const std::string written = ReadFile(Known());
    EXPECT_EQ(Scan(), 0) << log_;
    EXPECT_EQ(log_.find(" plugin: "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(Known()), written);
}

// A repeat scan loads nothing that did not change; a failed plug-in replaced by
// a working version is tried again and listed; forgetting the failures (what
// "Rescan All" does) tries every failed one again.
TEST_F(ScanFolders, RepeatScansLoadOnlyWhatChanged) {
    AddVst3("AbortingLoad", "Aborting");
    AddDebianVst3("ZamComp");
    const fs::path crashing =
        AddLv2("crashing.lv2", "urn:morvane:test:crashing", "Crashing", "crashing");
    AddLv2("good.lv2", "urn:morvane:test:good", "Good Effect", "good");

    ASSERT_EQ(Scan(), 0) << log_;
    EXPECT_EQ(FailureReasons().size(), 2u);
    const std::string firstList = ReadFile(Known());

    ASSERT_EQ(Scan(), 0) << log_;
    EXPECT_EQ(log_.find(" plugin: "), std::string::npos) << log_;  // nothing loaded
    EXPECT_NE(log_.find("0 bundles scanned, 4 unchanged"), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(Known()), firstList);
    EXPECT_EQ(FailureReasons().size(), 2u);

    std::this_thread::sleep_for(20ms);  // a modification time of its own
    SetLv2Library(crashing, "good");
    ASSERT_EQ(Scan(), 0) << log_;
    EXPECT_NE(log_.find("1 bundles scanned, 3 unchanged"), std::string::npos) << log_;
    EXPECT_TRUE(Contains(ReadWithXmllint(Known()).names, "Crashing"));
    EXPECT_EQ(FailureReasons().size(), 1u);

    fs::remove(Crashed());
    ASSERT_EQ(Scan(), 0) << log_;
    EXPECT_NE(log_.find("crashed during scan"), std::string::npos) << log_;
    EXPECT_NE(log_.find("1 bundles scanned, 3 unchanged"), std::string::npos) << log_;
    EXPECT_EQ(FailureReasons().size(), 1u);
}

bool GroupAlive(pid_t group) {
    return ::kill(-group, 0) == 0;
}

void WaitForLine(const fs::path& log, const std::string& line) {
    for (int i = 0; i < 1000 && ReadFile(log).find(line) == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
}

// Cancelling as the application does (SIGTERM to the whole process group) keeps
// what was scanned, holds nothing against the plug-in that was loading and
// leaves no process or temporary file behind. Killed outright, the scanner
// leaves a temporary folder that the next scan removes, and still no record
// against the plug-in.
TEST_F(ScanFolders, CancelledScanBlamesNobody) {
    // Last in line, so that even a single worker gets to the good one first.
    AddVst3("HangingFactory", "ZzHanging");
    AddDebianVst3("ZamComp");

    pid_t scanner = Start(30.0);
    WaitForLine(Log(), "ZzHanging.vst3");
    WaitForLine(Log(), "scanned VST3 plugin: " + (root_ / "vst3" / "ZamComp.vst3").string());
    ::kill(-scanner, SIGTERM);
    EXPECT_EQ(Wait(scanner), 0) << ReadFile(Log());
    for (int i = 0; i < 100 && GroupAlive(scanner); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(GroupAlive(scanner));
    EXPECT_TRUE(FailureReasons().empty());
    const XmlList list = ReadWithXmllint(Known());
    EXPECT_TRUE(list.wellFormed);
    EXPECT_TRUE(Contains(list.names, "ZamComp")) << ReadFile(Log());
    EXPECT_TRUE(TempLeftovers().empty());

    scanner = Start(30.0);
    WaitForLine(Log(), "ZzHanging.vst3");
    ::kill(-scanner, SIGKILL);
    Wait(scanner);
    EXPECT_FALSE(TempLeftovers().empty());
    EXPECT_EQ(Scan(1.0), 0) << log_;
    EXPECT_TRUE(TempLeftovers().empty());
    const auto reasons = FailureReasons();
    EXPECT_EQ(reasons.size(), 1u);  // only the run that let it hang to the end
    EXPECT_EQ(reasons.count("ZzHanging.vst3") ? reasons.at("ZzHanging.vst3") : "", "hung");
}

TEST_F(ScanFolders, StatusIsZeroExactlyWhenTheListWasWritten) {
    AddLv2("good.lv2", "urn:morvane:test:good", "Good Effect", "good");
    // The list's folder is a file: nothing can be written there.
    std::ofstream(root_ / "data" / "blocked") << "";
    const std::string known = (root_ / "data" / "blocked" / "known_plugins.xml").string();
    auto environment = Environment(2.0);
    std::string command;
    for (const auto& variable : environment)
        command += "'" + variable + "' ";
    command = "env -i " + command + "'" + MORVANE_SCANNER_EXECUTABLE + "' '" + known + "' '" +
              Crashed().string() + "' >/dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(Scan(), 0) << log_;
    EXPECT_TRUE(ReadWithXmllint(Known()).wellFormed);
}

}  // namespace
}  // namespace quorvin::marnic
