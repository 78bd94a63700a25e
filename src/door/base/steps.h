// Step numbers, and how a step of the call is guarded.
//
// Every step that can fail has a number of its own, which the error trap
// shows ("Error 62 in line 202") and logs in flan.err, so that the sysop can
// tell which file or which stage broke. docs/steps.md lists every number of
// the program and the ranges kept for what is still to come. Each layer keeps
// its numbers in its own steps.h: the door's start-up 1xx and the caller's
// line 5xx here, the game files 2xx (gamefiles/steps.h), play 3xx
// (play/steps.h), the screens 4xx (screens/steps.h).
//
// Two guards give a failure its step:
//   GuardFileErrors          a FileError of the files (env/env.h), with the
//                            error number for its errno;
//   GuardUnexpectedFailures  memory running out (7) or any other
//                            std::exception (17), a failure nothing below
//                            numbered; DoorError and DoorExit pass through
//                            with their own numbers.
#pragma once

#include <exception>
#include <new>

#include "door/base/door_error.h"
#include "env/env.h"

namespace flan {

enum DoorStep : int {
  kStepConfigOpen = 100,    // flan.cfg missing or unreadable (the missing-configuration exit)
  kStepConfigLines = 101,   // flan.cfg has fewer than nine lines
  kStepConfigItems = 102,   // items 10 to 12 of flan.cfg
  kStepDropFileOpen = 103,  // no drop file where the door looked (the missing-drop-file exit)
  kStepDropFileRead = 104,  // the drop file cannot be read
  kStepConnectionType = 120,   // DOOR32.SYS connection type not 0, 1 or 2
  kStepHandleNumber = 121,     // DOOR32.SYS handle not a number
  kStepHandleNotOpen = 122,    // the handle is not an open descriptor
  kStepHandleNotSocket = 123,  // a telnet handle that is no socket
  kStepHandleSetUp = 124,      // a serial handle that takes no line settings
  kStepDropFileName = 125,     // -D names neither a drop file of a known kind nor a directory
  kStepBoardRefused = 126,     // a board's rlogin call refused (error 70; the reason follows on the line)
  // 126-129: kept for drop files and transports.
  kStepConfigKind = 130,    // flan.cfg is a FIFO, a device or too large
  kStepSettingsFile = 131,  // flanbash.conf, beside flan.cfg, cannot be read
  // 132-139: kept for fault fixes (lock waits, refused files).
  kStepUnexpected = 199,    // an unexpected failure no stage numbered
  kStepPortDefFile = 501,   // COM3.DEF / COM4.DEF missing, short or out of range
  kStepOpenLine = 502,      // the caller's line cannot be opened
  kStepWait = 503,          // the wait for keys, the line and the clock cannot be made
};

// Runs `action`; a FileError from it becomes the DoorError of `step`. A
// missing file or directory while creating or writing (`writing`) is a
// missing directory (76); while reading, a missing file (53).
template <typename Action>
auto GuardFileErrors(int step, bool writing, Action&& action) -> decltype(action()) {
  try {
    return action();
  } catch (const FileError& e) {
    Fail(ErrorNumberForErrno(e.errno_value, writing), step);
  }
}

// Runs `action`; memory running out or any other std::exception from it
// becomes the DoorError of `step`.
template <typename Action>
void GuardUnexpectedFailures(int step, Action&& action) {
  try {
    action();
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory, step);
  } catch (const std::exception&) {
    Fail(kCannotContinue, step);
  }
}

}  // namespace flan
