#pragma once

#include <set>
#include <string>

namespace quorvin::marnic {

// The file of plug-ins that crashed a scan, one file path or identifier per
// line. A candidate is written into it before it is loaded and taken out again
// afterwards, so that a candidate that kills the scanning process stays recorded.
class CrashedPluginRecord {
public:
    explicit CrashedPluginRecord(std::string path);

    const std::set<std::string>& Entries() const { return entries_; }
    bool Contains(const std::string& entry) const { return entries_.count(entry) != 0; }

    // Both write the whole file atomically.
    void MarkCandidate(const std::string& candidate);
    void ClearCandidate();

    static std::set<std::string> Read(const std::string& path);

private:
    void Write(const std::string* candidate) const;

    std::string path_;
    std::set<std::string> entries_;
};

}  // namespace quorvin::marnic
