/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// How the supervising scanner process and its workers talk, over two pipes.
// The supervisor first sends "folders <LV2 folder>...", then one item at a time,
// each when the worker has finished the one before: "<item> <format> <bundle>
// <LV2 plug-in URI, or - for a VST3 bundle>"; closing its end means there is
// nothing more. So a worker that hangs holds up nothing but its own item. The
// worker answers one line per event, fields percent-encoded (scan_text.h), each
// line written at once so that nothing is lost when a plug-in kills the worker:
//
//   ready                      set up; plug-in code runs from here on
//   begin <item>               loading starts
//   found <item> <xml>         a description, as JUCE writes one into its list
//   refused <item> <message>   loaded, but the host cannot create it
//   end <item>                 loaded and released again
//   done                       no more items; the worker ends
//
// <item> is the supervisor's number for the item.
namespace quorvin::marnic::scan_protocol {

inline constexpr const char* kFolders = "folders";
inline constexpr const char* kReady = "ready";
inline constexpr const char* kBegin = "begin";
inline constexpr const char* kFound = "found";
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kEnd = "end";
inline constexpr const char* kDone = "done";

}  // namespace quorvin::marnic::scan_protocol
