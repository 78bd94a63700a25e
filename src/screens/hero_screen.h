// The All Time Hero Screen: the banner, the hall of fame's ten entries and
// the current game's leader, as the 21 lines that game over stores as the
// hero bulletin (gamefiles/hero_bulletin.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gamefiles/hall_of_fame.h"
#include "gamefiles/hero_bulletin.h"

namespace flan {

// The five rows of the banner "FLANBASH HEROS" (banner_font.h, shaded cells
// 178), 77 characters each.
std::array<std::string, 5> HeroBanner();

// The hero screen's lines 1..21 (at index 0..20). `leader_name` and
// `leader_score` are put as given; `date` is "mm-dd-yyyy".
HeroScreenLines ComposeHeroScreen(const HallOfFame& fame, std::string_view leader_name,
                                  std::string_view leader_score, std::string_view date);

}  // namespace flan
