// What every drop-file reader promises of the facts it gives, checked the
// same way by the three drop-file targets.
#pragma once

#include <string>

#include "door/setup/drop_file.h"
#include "door/base/text.h"
#include "fuzz_target.h"

namespace flan::fuzz {

inline bool Printable(const std::string& name) {
  for (char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || b == '"') return false;
  }
  return true;
}

// Texts without line ends, names that clean to no control byte or quote (already
// clean when `names_clean`: the readers that split a name in one piece),
// one of the three graphics modes, a handle only for a handover and never
// negative, a rate that is no negative number.
inline void CheckFacts(const DropFileFacts& f, bool names_clean) {
  if (names_clean) FLAN_FUZZ_CHECK(Printable(f.FirstName) && Printable(f.LastName));
  FLAN_FUZZ_CHECK(f.GraphicsMode.empty() || f.GraphicsMode == "COLOR" || f.GraphicsMode == "MONO");
  FLAN_FUZZ_CHECK(f.CallerRate >= 0);
  FLAN_FUZZ_CHECK((f.Kind == Handover::kNone) == (f.Handle == -1));
  FLAN_FUZZ_CHECK(f.Kind == Handover::kNone || f.Handle >= 0);
  // A line ends at LF (its CR dropped); a CR inside a line is the line's.
  for (const std::string* text : {&f.FirstName, &f.LastName, &f.MinutesText, &f.PortName})
    FLAN_FUZZ_CHECK(text->find('\n') == std::string::npos);
  FLAN_FUZZ_CHECK(Printable(SanitiseDropFileName(f.FirstName)) && Printable(SanitiseDropFileName(f.LastName)));
}

}  // namespace flan::fuzz
