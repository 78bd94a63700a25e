// Flanbash: a pie-throwing door for BBS callers. The BBS starts it once per
// caller; start-up reads flan.cfg and the drop file, the game runs, and
// every way out comes back here with the terminal restored and DTR up.
#include <cstdio>
#include <string>
#include <vector>

#include "door/session/door.h"
#include "platform/posix_aside.h"
#include "platform/posix_env.h"
#include "play/session_flow.h"
#include "screens/game_over.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The process a call started to write what it hands over at its end
  // (platform/posix_aside.h): no call of its own.
  if (!args.empty() && args[0] == flan::kAsideOption) {
    const std::vector<std::string> words(args.begin() + 1, args.end());
    return flan::RunAside([&](flan::Env& env) { return flan::RunAsideWork(env, words); });
  }
  flan::CommandLine command = flan::ParseCommandLine(args);
  if (command.Help || command.Invalid) {
    std::fputs(flan::kUsageText, command.Help ? stdout : stderr);
    return command.Help ? 0 : 2;
  }
  flan::PosixEnv env;
  env.LogCalls(command.LogCalls);
  flan::ExitReason how = flan::RunDoor(command, env, flan::RunGameSession);
  return flan::ExitStatusFor(how);
}
