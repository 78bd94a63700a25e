// The error and step tables of docs/steps.md, the README and the manual page
// flanbash(6) are the rows of door/base/error_texts.cpp, word for word: a number
// added to the program needs its row there, and the documents then print it.
#include "door/base/error_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace flan {
namespace {

std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(SOURCE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows of the first table after `heading` that begin with a number.
std::vector<std::string> DocumentRows(const std::string& text, const std::string& heading) {
  size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return {"no heading " + heading};
  std::vector<std::string> rows;
  bool in_table = false;
  std::istringstream lines(text.substr(at + heading.size() + 2));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("|")) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    if (line.size() > 2 && line[2] >= '0' && line[2] <= '9') rows.push_back(line);
  }
  return rows;
}

std::string StepRow(const StepText& s) {
  std::string step = std::to_string(s.first);
  if (s.last != s.first) step.append("-").append(std::to_string(s.last));
  if (s.table == StepTable::kStages) return "| " + step + " | " + s.what + " |";
  return "| " + step + " | " + s.what + " | " + s.numbers + (*s.numbers ? " |" : "|");
}

TEST(ErrorTexts, TheDocumentsPrintTheProgramsRows) {
  const std::string steps = SourceFile("docs/steps.md");
  struct {
    StepTable table;
    const char* heading;
  } tables[] = {
      {StepTable::kDoor, "## The door (src/door/base/steps.h)"},
      {StepTable::kGameFiles, "## The game files (src/gamefiles/steps.h)"},
      {StepTable::kStages, "## Game play and the screens (src/play/steps.h, src/screens/steps.h)"},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.heading);
    std::vector<std::string> want;
    for (const StepText& s : StepTexts())
      if (s.table == t.table) want.push_back(StepRow(s));
    EXPECT_EQ(DocumentRows(steps, t.heading), want);
  }
  std::vector<std::string> want;
  for (const ErrorText& e : ErrorTexts())
    want.push_back("| " + std::to_string(e.number) + " | " + e.failure + " | " + e.arises + (*e.arises ? " |" : "|"));
  EXPECT_EQ(DocumentRows(SourceFile("README.md"), "### Error numbers"), want);

  // The manual page's table: each number with its failure and how it arises.
  std::string table = ".TS\nl lx.\n";
  for (const ErrorText& e : ErrorTexts())
    table += std::to_string(e.number) + "\tT{\n" + e.failure + (*e.arises ? ": " : "") + e.arises + "\nT}\n";
  table += ".TE\n";
  const std::string manual = SourceFile("docs/flanbash.6");
  const size_t errors = manual.find(".SH ERRORS\n");
  ASSERT_NE(errors, std::string::npos);
  const size_t from = manual.find(".TS\n", errors), to = manual.find(".TE\n", errors);
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  EXPECT_EQ(manual.substr(from, to + 4 - from), table);
}

TEST(ErrorTexts, EveryNumberHasOneRowAndKeptRangesAreNoSteps) {
  for (int number : {7, 13, 17, 53, 54, 55, 57, 59, 61, 62, 64, 68, 70, 75, 76}) {
    SCOPED_TRACE(number);
    ASSERT_NE(FindErrorText(number), nullptr);
    EXPECT_EQ(FindErrorText(number)->number, number);
  }
  EXPECT_EQ(FindErrorText(99), nullptr);
  ASSERT_NE(FindStepText(230), nullptr);
  EXPECT_STREQ(FindStepText(230)->what, "reading hiscores.txt; 53 when it is missing");
  EXPECT_EQ(FindStepText(127), nullptr);  // kept for what is to come
  for (size_t i = 1; i < StepTexts().size(); ++i) {
    if (StepTexts()[i].table == StepTexts()[i - 1].table) {
      EXPECT_GT(StepTexts()[i].first, StepTexts()[i - 1].last);
    }
  }
}

}  // namespace
}  // namespace flan
