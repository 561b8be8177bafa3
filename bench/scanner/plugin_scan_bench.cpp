// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in scanner program as the application starts it, over the plug-ins
// installed on this machine (the VST3 folder /usr/lib/vst3 and the standard LV2
// folders): a full scan with no earlier results, and a repeat scan with nothing
// changed. The figures that matter are wall time (what the user waits) and the
// CPU time of the scanner and its workers (which does not depend on what else
// the machine is doing).
//
// For the figures of Debian's larger plug-in set, install it first with
// `./scripts/setup --bench-plugins`, then run
//   ./build-release/bench/scanner/plugin_scan_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

class ScanFiles {
public:
    ScanFiles()
        : folder_(fs::temp_directory_path() / ("plugin-scan-bench-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
    }
    ~ScanFiles() { fs::remove_all(folder_); }

    void Forget() const {
        for (const char* name :
             {"known_plugins.xml", "known_plugins.xml.cache", "plugins_crashed_during_scan.txt"})
            fs::remove(folder_ / name);
    }

    // Runs the scanner to its end; false when it did not write the list.
    bool Scan() const {
        std::string known = (folder_ / "known_plugins.xml").string();
        std::string crashed = (folder_ / "plugins_crashed_during_scan.txt").string();
        std::string program = MORVANE_SCANNER_EXECUTABLE;
        std::string vst3 = "/usr/lib/vst3";
        std::vector<char*> argv{program.data(), known.data(), crashed.data(), vst3.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    int ListedPlugins() const {
        std::ifstream in(folder_ / "known_plugins.xml");
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        int count = 0;
        for (auto at = xml.find("<PLUGIN "); at != std::string::npos;
             at = xml.find("<PLUGIN ", at + 1))
            ++count;
        return count;
    }

private:
    fs::path folder_;
};

void Report(benchmark::State& state, const ScanFiles& files, double cpu) {
    state.counters["cpu_s_per_scan"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["plugins"] = files.ListedPlugins();
}

// Every plug-in loaded once: no list, no cache, no record of failures.
void BM_FullScan(benchmark::State& state) {
    ScanFiles files;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files.Forget();
        const double before = ChildrenCpuSeconds();
        state.ResumeTiming();
        if (!files.Scan())
            state.SkipWithError("the scanner did not write the list");
        cpu += ChildrenCpuSeconds() - before;
    }
    Report(state, files, cpu);
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing changed since the last scan.
void BM_RepeatScan(benchmark::State& state) {
    ScanFiles files;
    if (!files.Scan()) {
        state.SkipWithError("the first scan did not write the list");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const double before = ChildrenCpuSeconds();
        if (!files.Scan())
            state.SkipWithError("the scanner did not write the list");
        cpu += ChildrenCpuSeconds() - before;
    }
    Report(state, files, cpu);
}
BENCHMARK(BM_RepeatScan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
