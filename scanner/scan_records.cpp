// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_records.h"

#include <unistd.h>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scan_text.h"

namespace quorvin::marnic {
namespace {

// The whole field must be a number. "", "12x", a '-' on an unsigned target, or a value out of
// range all return false.
template <typename Number>
bool ParseNumber(std::string_view field, Number& number) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    return error == std::errc() && end == field.data() + field.size();
}

// The size is parsed first; if it fails, the time is not read.
bool ParseFingerprint(std::string_view size, std::string_view modified, Fingerprint& fingerprint) {
    return ParseNumber(size, fingerprint.size) && ParseNumber(modified, fingerprint.modifiedNs);
}

// A missing file yields no lines. Blank lines and lines beginning with '#' are skipped, but a '#'
// later in a line is kept.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() != '#')
            lines.push_back(line);
    }
    return lines;
}

}  // namespace

// The content is written beside the target and then renamed over it, so a reader sees either the
// old file or the new one whole. An error from create_directories is not checked here; it surfaces
// when opening the temporary file fails.
bool WriteFileAtomically(const std::string& path, const std::string& content) {
    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    // For example, "list" written by process 4321 uses "list.tmp4321", so two processes never
    // share a temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
        out << content;
        // Flushing before the state check makes buffered write errors show in the stream state.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "[ERROR] cannot write '%s'\n", temporary.c_str());
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // Because the temporary file is in the target's own folder, the rename stays on one file
    // system and replaces any existing target.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::fprintf(stderr, "[ERROR] cannot write '%s': %s\n", path.c_str(),
                     error.message().c_str());
        // Reusing `error` here is harmless, because its message has already been printed.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// Each line holds six fields: format, size, time, reason, bundle and plug-in. A line with the
// wrong count, a field that fails to decode, an empty bundle or a bad number is dropped without
// notice; only the plug-in field may decode to empty.
std::vector<FailedPlugin> ReadFailedPlugins(const std::string& path) {
    std::vector<FailedPlugin> failed;
    for (const auto& line : ReadLines(path)) {
        const auto fields = SplitFields(line);
        if (fields.size() != 6)
            continue;
        FailedPlugin entry;
        const auto format = DecodeField(fields[0]);
        const auto reason = DecodeField(fields[3]);
        const auto bundle = DecodeField(fields[4]);
        const auto plugin = DecodeField(fields[5]);
        if (!format || !reason || !bundle || !plugin || bundle->empty() ||
            !ParseFingerprint(fields[1], fields[2], entry.fingerprint))
            continue;
        entry.format = *format;
        entry.reason = *reason;
        entry.bundle = *bundle;
        entry.plugin = *plugin;
        failed.push_back(std::move(entry));
    }
    return failed;
}

// The header lines start with '#', so ReadLines skips them on reading. The two numbers are written
// plain, not percent-encoded, matching ParseFingerprint.
bool WriteFailedPlugins(const std::string& path, const std::vector<FailedPlugin>& failed) {
    std::ostringstream out;
    out << "# Plug-ins that crashed, hung or ended the scan. Fields (percent-encoded): format,\n"
           "# bundle size, bundle modification time (ns), what happened, bundle, LV2 plug-in.\n"
           "# Each is tried again when its bundle changes.\n";
    for (const auto& entry : failed) {
        out << EncodeField(entry.format) << ' ' << entry.fingerprint.size << ' '
            << entry.fingerprint.modifiedNs << ' ' << EncodeField(entry.reason) << ' '
            << EncodeField(entry.bundle) << ' ' << EncodeField(entry.plugin) << '\n';
    }
    return WriteFileAtomically(path, out.str());
}

// Fields after the fifth are identifiers. A record with any identifier that fails to decode is
// dropped whole, so PlanScan never finds it and its bundle is scanned again rather than skipped on
// a partial list.
std::vector<ScannedBundle> ReadScannedBundles(const std::string& path) {
    std::vector<ScannedBundle> bundles;
    for (const auto& line : ReadLines(path)) {
        const auto fields = SplitFields(line);
        if (fields.size() < 5)
            continue;
        ScannedBundle entry;
        const auto format = DecodeField(fields[0]);
        const auto bundle = DecodeField(fields[4]);
        if (!format || !bundle || !ParseFingerprint(fields[1], fields[2], entry.fingerprint) ||
            !ParseNumber(fields[3], entry.failures))
            continue;
        entry.format = *format;
        entry.bundle = *bundle;
        bool complete = true;
        for (std::size_t i = 5; i < fields.size(); ++i) {
            auto identifier = DecodeField(fields[i]);
            complete = complete && identifier.has_value();
            if (identifier)
                entry.identifiers.push_back(std::move(*identifier));
        }
        if (complete)
            bundles.push_back(std::move(entry));
    }
    return bundles;
}

// The field order mirrors ReadScannedBundles. A bundle with no identifiers is written with exactly
// five fields, which the reader accepts.
bool WriteScannedBundles(const std::string& path, const std::vector<ScannedBundle>& bundles) {
    std::ostringstream out;
    out << "# Bundles the plug-in scanner finished. Fields (percent-encoded): format, size,\n"
           "# modification time (ns), failed plug-ins, bundle, identifiers of what it yielded.\n";
    for (const auto& entry : bundles) {
        out << EncodeField(entry.format) << ' ' << entry.fingerprint.size << ' '
            << entry.fingerprint.modifiedNs << ' ' << entry.failures << ' '
            << EncodeField(entry.bundle);
        for (const auto& identifier : entry.identifiers)
            out << ' ' << EncodeField(identifier);
        out << '\n';
    }
    return WriteFileAtomically(path, out.str());
}

}  // namespace quorvin::marnic
