// Flanbash: a pie-throwing door for BBS callers. The BBS starts it once per
// caller; start-up reads flan.cfg and the drop file, the game runs, and
// every way out comes back here with the terminal restored and DTR up.
#include <string>
#include <vector>

#include "door/door.h"
#include "platform/posix_env.h"
#include "play/session_flow.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  flan::PosixEnv env;
  flan::ExitReason how = flan::RunDoor(args, env, flan::RunGameSession);
  return flan::ExitStatusFor(how);
}
