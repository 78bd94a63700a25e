// What flaninst --check says of the two things every node's call trusts
// another user not to have changed: flan.cfg, whose lines 4 and 5 say where
// each call writes the hero bulletin, and the bulletin's place itself,
// which a call refuses (gamefiles/hero_bulletin.h) when another user could
// have pointed it there. Looks only, through the FileView.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "env/file_view.h"

namespace flan::tools {

// A finding: what is wrong and how to mend it.
struct TrustFinding {
  std::string problem;
  std::string mend;
};

// How the check names things: a path from the root, a user by id and name.
struct TrustWords {
  std::function<std::string(const std::string&)> full;
  std::function<std::string(unsigned)> user;
};

// flan.cfg at `path` (the name the door opens) when someone other than its
// owner may change it: a link or file of a user who is neither root nor the
// game directory's owner, or a file its group or others may write. Only
// with the game directory shared by a group (`shared`), or others' write.
// `consequence` says what such a user could then do, flan.cfg's by default:
// the settings file beside flan.cfg is looked at the same way.
inline constexpr char kConfigChangeConsequence[] =
    "can point every node's hero bulletin at a file of another node's user (the door goes on reading it)";
std::optional<TrustFinding> SettingsOthersMayChange(FileView& view, const std::string& path, bool shared,
                                                    const TrustWords& words,
                                                    const std::string& consequence = kConfigChangeConsequence);

// Why a call would refuse to write the hero bulletin at `path`, as the door
// decides it; nullopt when it would write it.
std::optional<TrustFinding> BulletinPlaceRefused(FileView& view, const std::string& path, const TrustWords& words);

}  // namespace flan::tools
