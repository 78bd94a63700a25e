// A small program linked to the real game files, run as many processes at
// once by the multi-process tests (many_lines.h). Each mode is one
// line's behaviour, repeated:
//   roster <id> <cycles> <seed>   load, change points and adjustments, save;
//                                 prints "slot points adjustment" sums
//   saves                         load, every row +1 point and -7 pies, save,
//                                 until killed
//   append <id> <count>           appends multi-line remarks to slot 1
//   review <out>                  reads slot 1, copies what it read to
//                                 <out>, removes it; ends once
//                                 "appenders.done" exists and all is read,
//                                 printing how many reads found entries
//   bulletin <count>              rewrites the bulletin, alternating two
//                                 screens
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "door/base/door_error.h"
#include "gamefiles/history.h"
#include "gamefiles/hero_bulletin.h"
#include "gamefiles/roster.h"
#include "platform/posix_files.h"

namespace flan {
namespace {

int Roster(int id, int cycles, unsigned seed) {
  PosixFiles files;
  std::mt19937 random(seed);
  std::array<long long, kRosterSlots + 1> points{}, adjustments{};
  for (int i = 0; i < cycles; ++i) {
    PlayerRoster roster;
    const LoadResult call = LoadRoster(files, 15, "Player " + std::to_string(id), roster);
    for (int change = 0; change < 2; ++change) {
      int slot = 1 + static_cast<int>(random() % kRosterSlots);
      int delta = static_cast<int>(random() % 41) - 20;
      int adjustment = static_cast<int>(random() % 3) * 5 - 5;
      roster[slot].PlayerPoints += delta;
      roster[slot].PieAdjustment += adjustment;
      points[slot] += delta;
      adjustments[slot] += adjustment;
    }
    if (call.caller_slot > 0) roster[call.caller_slot].LastPlayDay = 15;
    SaveRoster(files, roster, call.caller_slot, i % 15);
  }
  for (int n = 1; n <= kRosterSlots; ++n) std::printf("%d %lld %lld\n", n, points[n], adjustments[n]);
  return 0;
}

int Saves() {
  PosixFiles files;
  // Tells the test that start-up is over, so that its random moment to
  // kill falls among the saves, however slowly this machine starts us.
  std::fclose(std::fopen("worker.ready", "w"));
  for (;;) {
    PlayerRoster roster;
    LoadRoster(files, 15, "", roster);
    for (int n = 1; n <= kRosterSlots; ++n) {
      roster[n].PlayerPoints += 1;
      roster[n].PieAdjustment -= 7;
    }
    SaveRoster(files, roster, 0, 0);
  }
}

int Append(int id, int count) {
  PosixFiles files;
  for (int seq = 1; seq <= count; ++seq) {
    std::string tag = std::to_string(id) + " " + std::to_string(seq);
    AppendEntry(files, 1, RemarkBlock("Writer " + std::to_string(id), {tag + " first, with a comma", tag + " second"}));
  }
  return 0;
}

int Review(const char* out_path) {
  PosixFiles files;
  std::ofstream out(out_path, std::ios::binary);
  int passes = 0;
  for (;;) {
    struct stat st;
    bool done = ::stat("appenders.done", &st) == 0;
    std::optional<ShownHistory> shown = ReadHistoryForReview(files, 1);
    if (shown) {
      out << shown->text;
      out.flush();
      RemoveShownHistory(files, 1, *shown);
      ++passes;
    }
    // Everything appended before "done" appeared was in this read.
    if (done) {
      std::printf("%d\n", passes);
      return out ? 0 : 3;
    }
  }
}

int Bulletin(int count) {
  PosixFiles files;
  for (int i = 0; i < count; ++i) {
    HeroScreenLines lines;
    for (auto& line : lines) line = std::string(80, i % 2 ? 'B' : 'A');
    StoreHeroBulletin(files, "HERO.BUL", lines);
  }
  return 0;
}

int Run(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "roster" && argc == 5) return Roster(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "saves") return Saves();
  if (mode == "append" && argc == 4) return Append(std::atoi(argv[2]), std::atoi(argv[3]));
  if (mode == "review" && argc == 3) return Review(argv[2]);
  if (mode == "bulletin" && argc == 3) return Bulletin(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: see the top of gamefiles_worker.cpp\n");
  return 2;
}

}  // namespace
}  // namespace flan

int main(int argc, char** argv) {
  try {
    return flan::Run(argc, argv);
  } catch (const flan::DoorError& e) {
    std::fprintf(stderr, "DoorError %d at step %d\n", e.number, e.step);
    return 1;
  }
}
