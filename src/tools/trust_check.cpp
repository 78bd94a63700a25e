/*
 * Looks through a FileView for ways another user could change what the door reads or writes, and
 * words each as a problem and its mend, without changing a file. SettingsOthersMayChange judges
 * owners and mode bits itself; BulletinPlaceRefused gathers facts and leaves the verdict to
 * BulletinPlaceFault. Both also return nullopt when the path cannot be resolved.
 */
#include "tools/trust_check.h"

#include "env/env.h"
#include "env/paths.h"
#include "gamefiles/hero_bulletin.h"
#include "tools/check_report.h"

namespace flan::tools {

namespace {

// A mend that needs root, for a user who is not.
std::string AsRootUnlessMine(FileView& view, const std::string& command) {
  return view.UserId() == 0 ? command : "as root, " + command;
}

}  // namespace

std::optional<TrustFinding> SettingsOthersMayChange(FileView& view, const std::string& path, bool shared,
                                                    const TrustWords& words, const std::string& consequence) {
  const FileFacts here = view.Look(".");
  // Look reports a link as a link, so the link's owner and the file's are judged apart.
  const FileFacts link = view.Look(path);
  const std::optional<std::string> target = link.kind == FileKind::kLink ? view.LinkTarget(path) : path;
  if (!target) return std::nullopt;  // the configuration's own check names it
  const FileFacts file = view.Look(*target);
  if (file.kind != FileKind::kRegular) return std::nullopt;
  const auto trusted = [&](unsigned uid) { return uid == 0 || uid == here.owner; };
  const std::string shown = words.full(*target);
  std::string problem, mend;
  // The first problem is worded with `first`, later ones with `more`, which names the file again
  // because the sentence may have begun with the link.
  const auto add = [](std::string& to, const std::string& first, const std::string& more) {
    to += to.empty() ? first : ", and " + more;
  };
  if (shared && link.kind == FileKind::kLink && !trusted(link.owner)) {
    add(problem, "the link " + words.full(path) + " belongs to " + words.user(link.owner), "");
    mend = "ln -sfn " + *target + " " + words.full(path);
  }
  // Group write counts only in a shared game directory, others' write in either case: mode 0664 is
  // a finding when `shared` and none otherwise, 0666 is one both ways.
  const bool group_writes = shared && (file.mode & 020) != 0;
  if ((shared && !trusted(file.owner)) || group_writes || (file.mode & 002) != 0) {
    if (shared && !trusted(file.owner))
      add(problem, "it belongs to " + words.user(file.owner), "the file " + shown + " to " + words.user(file.owner));
    if (group_writes || (file.mode & 002) != 0) {
      const std::string who = std::string(group_writes ? "group" : "others") + " may write it (mode " + Octal(file.mode) + ")";
      add(problem, "its " + who, shown + "'s " + who);
    }
    mend += (mend.empty() ? "" : " && ") + std::string("chown ") + (here.owner == 0 ? "root" : std::to_string(here.owner)) +
            " " + shown + " && chmod go-w " + shown + " (flaninst run as root writes it so)";
  }
  if (problem.empty()) return std::nullopt;
  return TrustFinding{problem + ": that user, or any member of the group, " + consequence, AsRootUnlessMine(view, mend)};
}

std::optional<TrustFinding> BulletinPlaceRefused(FileView& view, const std::string& path, const TrustWords& words) {
  const std::string dir = DirectoryOf(path);
  const std::optional<std::string> real_dir = view.LinkTarget(dir);
  if (!real_dir) return std::nullopt;  // the writable check names a missing directory
  PlaceFacts place;
  // The resolved directory is looked at, since the owner of a link to it would tell nothing about
  // the directory.
  place.directory_owner = view.Look(*real_dir).owner;
  place.game_directory_owner = view.Look(".").owner;
  // Both sides are resolved, so a bulletin directory that reaches the game directory by another
  // name still counts as it.
  place.game_directory = real_dir == view.LinkTarget(".");
  place.file = view.Look(path).kind;
  const std::optional<BulletinRefusal> refusal = BulletinPlaceFault(place);
  if (!refusal) return std::nullopt;
  const std::string owner = place.game_directory_owner == 0 ? "root" : std::to_string(place.game_directory_owner);
  // The error number picks the remedy: kPermissionDenied is taken as a matter of who owns the
  // directory, any other as something in the file's place that has to go.
  const std::string mend =
      refusal->error_number == kPermissionDenied
          ? "give the directory to root or to the game directory's owner (" +
                AsRootUnlessMine(view, "chown " + owner + " " + words.full(*real_dir)) +
                ", its group keeping its write), or put the bulletin in the game directory (flaninst --bulletin-dir .)"
          : "remove it (rm " + words.full(path) + "): the next call writes the plain file";
  return TrustFinding{"no call writes the hero bulletin there: " + refusal->words + " (the call goes on; flan.err gets error " +
                          std::to_string(refusal->error_number) + " at step 257)",
                      mend};
}

}  // namespace flan::tools
