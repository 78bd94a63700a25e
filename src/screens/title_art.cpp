// The title picture: a lattice pie flying right past its speed lines, and
// the game's name between three rules. Kept as picture maps (legends in
// screens/drawing.h); each map column is a screen column.
#include "screens/title.h"

#include <algorithm>

#include "screens/drawing.h"

namespace flan {

namespace {

// Rows 3 to 20.
const std::vector<std::string_view> kTitleShape = {
    "                         :%%%%:::::",
    "> > > > > > > > > > >  :%%%%:##_^_##_",
    "                      :%%%%:^#^_#_^#^_   ------------------------------------",
    "  -----------------  :%%%%%#^_^###^_^##  ----- ######  ##      _####_  ##_ ##",
    "                     :%%%%:_###_^_###_^  ----- ##      ##      ##  ##  ######",
    "> > > > > > > > >   :%%%%%#_^#^_#_^#^_#_ ----- #####   ##      ######  ## ^##",
    "                    :%%%%%##^_^###^_^### ----- ##      ##      ##  ##  ##  ##",
    "  ----------------  :%%%%%^_###_^_###_^_ ----- ##      ######  ##  ##  ##  ##",
    "                    :%%%%%#_^#^_#_^#^_#_ ------------------------------------",
    "                    :%%%%%##^_^###^_^### ----- _____    ____    _____  __  __",
    "> > > > > > > > >   :%%%%%^_###_^_###_^_ ----- ##^^##  ##^^##  ##^^^^  ##  ##",
    "                    :%%%%%#_^#^_#_^#^_#_ ----- ##__#^  ##__##  ##___   ##__##",
    "  ----------------  :%%%%%##^_^###^_^### ----- ##^^##  ##^^##   ^^^##  ##^^##",
    "                     :%%%%:_###_^_###_^  ----- ##__##  ##  ##  ____##  ##  ##",
    "                     :%%%%%_^#^_#_^#^_#  ----- ^^^^^   ^^  ^^  ^^^^^   ^^  ^^",
    "                      :%%%%:^_^###^_^#   ------------------------------------",
    "> > > > > > > > > > >  :%%%%:##^_^##^",
    "                         :%%%%:::::",
};

const std::vector<std::string_view> kTitleColours = {
    "                         YYYYYYYYYY",
    "C C C C C C C C C C C  YYYYYYOOOOOOOO",
    "                      YYYYYYOOOOOOOOOO   wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "  ccccccccccccccccc  YYYYYYOOOOOOOOOOOO  rrrrr CCCCCC  CC      CCCCCC  CCC CC",
    "                     YYYYYYOOOOOOOOOOOO  wwwww CC      CC      CC  CC  CCCCCC",
    "C C C C C C C C C   YYYYYYOOOOOOOOOOOOOO rrrrr CCCCC   CC      CCCCCC  CC CCC",
    "                    YYYYYYOOOOOOOOOOOOOO wwwww CC      CC      CC  CC  CC  CC",
    "  cccccccccccccccc  YYYYYYOOOOOOOOOOOOOO rrrrr CC      CCCCCC  CC  CC  CC  CC",
    "                    YYYYYYOOOOOOOOOOOOOO wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "                    YYYYYYOOOOOOOOOOOOOO wwwww CCCCC    CCCC    CCCCC  CC  CC",
    "C C C C C C C C C   YYYYYYOOOOOOOOOOOOOO rrrrr CCCCCC  CCCCCC  CCCCCC  CC  CC",
    "                    YYYYYYOOOOOOOOOOOOOO wwwww CCCCCC  CCCCCC  CCCCC   CCCCCC",
    "  bbbbbbbbbbbbbbbb  YYYYYYOOOOOOOOOOOOOO rrrrr CCCCCC  CCCCCC   CCCCC  CCCCCC",
    "                     YYYYYYOOOOOOOOOOOO  wwwww CCCCCC  CC  CC  CCCCCC  CC  CC",
    "                     YYYYYYOOOOOOOOOOOO  rrrrr CCCCC   CC  CC  CCCCC   CC  CC",
    "                      YYYYYYOOOOOOOOOO   wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "C C C C C C C C C C C  YYYYYYOOOOOOOO",
    "                         YYYYYYYYYY",
};

}  // namespace

std::vector<std::string> TitleDrawing() {
  std::vector<DrawingRun> runs = MapRuns(3, kTitleShape, kTitleColours);
  runs.push_back({19, 45, {true, 36, 40}, "Version 2.0"});
  std::stable_sort(runs.begin(), runs.end(), [](const DrawingRun& a, const DrawingRun& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  return DrawingPieces(DrawingBytes(runs), kTitlePieces);
}

}  // namespace flan
