/*
 * Checks the score bulletins' directory from the settings already read, and writes at most one
 * line on it. The tests run from the directory's being there, through its owner, to this user's
 * write access; each returns once it has reported, so the ok line needs all of them passed.
 */
#include "tools/check_standings.h"

#include <string>

#include "door/setup/settings_file.h"

namespace flan::tools {

void CheckStandingsDir(NodeReport& report, FileView& view, const ConfigRead& read) {
  if (!read.config || read.settings_failure) return;
  const std::string& dir = read.more.StandingsDir;
  // Off is a choice, not a fault: a note leaves both of the report's counts as they were.
  if (dir.empty()) {
    report.Note("score bulletins", std::string(kStandingsDirKey) +
                                       " is off: calls write none (flaninst --standings-dir DIR turns them on)");
    return;
  }
  const std::string shown = report.Full(dir);
  const std::string subject = "standings directory " + shown;
  const FileFacts facts = view.Look(dir);
  if (facts.kind != FileKind::kDirectory) {
    report.Fix(subject, "there is none: each call logs error 76 at step 221 and writes none",
               "make it (mkdir " + shown + "), or turn them off with flaninst --standings-dir off");
    return;
  }
  const FileFacts game = view.Look(".");
  // Compared as whole paths, so "." and the full name both match; the game directory itself is
  // exempt from the owner rule.
  const bool game_directory = shown == report.Full(".");
  // With the game directory owned by user 1001, owners 1001 and 0 pass and 1002 is reported, even
  // where the mode would let this user write.
  if (!game_directory && facts.owner != 0 && facts.owner != game.owner) {
    report.Fix(subject,
               "it belongs to " + report.UserWords(facts.owner) + ", neither root nor the game directory's owner: " +
                   "calls write nothing there (step 258)",
               "give it to root or to the game directory's owner, or choose another with flaninst --standings-dir");
    return;
  }
  if (!view.MayUse(dir, true)) {
    report.Fix(subject, "this user cannot write it: each call logs error 70 at step 221",
               report.WriteMend(dir, true));
    return;
  }
  report.Ok(subject, "each completed call writes the score bulletins standings.ans, .txt, .html and .json here");
}

}  // namespace flan::tools
