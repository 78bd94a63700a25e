// Work done apart from a call (Env::PrepareAside) on Linux: the process the
// call starts to wait for the word, and that process's own side.
//
// The call starts it with posix_spawn, the program its words ask for (the
// door's own, through /proc/self/exe, followed by kAsideOption and the
// work's words), and it gets:
//  - /dev/null as its standard input and output, and as its standard error
//    unless that is the call's log (the journal, or a pipe or a file that
//    no screen is): never the caller's socket or terminal, which it would
//    keep open after the door ends, and the caller's connection with it;
//  - descriptor 3, one end of a socket pair whose other end the call keeps:
//    Start sends one line end there, and the call's end without it, however
//    it ends, closes it;
//  - no other descriptor: none of the game's locks or the call's hold,
//    which their shared open files would keep held for as long as it lives;
//  - a session of its own without a terminal, so that a hang-up of the
//    caller's terminal or a signal to the call's process group is not its;
//  - SIGHUP, SIGTERM, SIGINT and SIGQUIT blocked: once handed over, the
//    work runs to its end. Under systemd the process is in the call's unit,
//    which sends SIGTERM to each of its processes when the door ends (the
//    default KillMode=control-group) and then waits for them to end; the
//    work's lock wait and writes are bounded, and SIGKILL still ends it.
// The call reaps it when it has ended by the time the call lets go of it;
// one that ends later is its new parent's to reap (the init system or the
// service manager), as for any process whose parent ended first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "env/env.h"

namespace flan {

// The first word of the door's command line that makes it the process of
// work done apart: the work's words follow.
inline constexpr char kAsideOption[] = "--aside";
// Where that process waits for the word to start.
inline constexpr int kAsideGoDescriptor = 3;

// The program to start for work done apart, and the words before the
// work's own (the first is its name as ps shows it).
struct AsideProgram {
  std::string path = "/proc/self/exe";
  std::vector<std::string> leading = {"flanbash", kAsideOption};
};

// Starts `program` for `words`, with `log_fd` as its standard error (-1:
// /dev/null). nullptr when it cannot be started.
std::unique_ptr<AsideWork> SpawnAside(const AsideProgram& program, const std::vector<std::string>& words,
                                      int log_fd);

// The started process's side: waits for the word on kAsideGoDescriptor,
// then runs `work` in an env of the game directory (the current one), its
// console /dev/null, its log its standard error. Returns `work`'s status,
// or 0 when the call ended without the word.
int RunAside(const std::function<int(Env&)>& work);

}  // namespace flan
