#pragma once

// How the supervising scanner process and its workers talk. The supervisor
// writes a job file per worker: one line "folders <LV2 folder>..." and then one
// line per item to load, "<format> <bundle> <LV2 plug-in URI, or - for a VST3
// bundle>". The worker answers on a pipe, one line per event, fields
// percent-encoded (scan_text.h), each line written at once so that nothing is
// lost when a plug-in kills the worker:
//
//   ready                      set up; plug-in code runs from here on
//   begin <item>               loading starts
//   found <item> <xml>         a description, as JUCE writes one into its list
//   refused <item> <message>   loaded, but the host cannot create it
//   end <item>                 loaded and released again
//   done                       every item is done
//
// <item> is the item's line number in the job, counted from 0.
namespace quorvin::marnic::scan_protocol {

inline constexpr const char* kFolders = "folders";
inline constexpr const char* kReady = "ready";
inline constexpr const char* kBegin = "begin";
inline constexpr const char* kFound = "found";
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kEnd = "end";
inline constexpr const char* kDone = "done";

}  // namespace quorvin::marnic::scan_protocol
