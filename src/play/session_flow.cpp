#include "play/session_flow.h"

namespace flan {

void RunGameSession(Door& door) { door.DrawStatusLine(); }

}  // namespace flan
