// The error and step numbers of flan.err in the sysop's words: the tables
// that docs/steps.md, the README's error list and flanbash(6) print (a test
// holds the documents to these rows), and with which flaninst --check
// explains the lines of flan.err. The numbers themselves are the enums of
// door_error.h and each layer's steps.h.
#pragma once

#include <span>
#include <string>

#include "door/base/door_error.h"

namespace flan {

struct ErrorText {
  int number;
  const char* failure;  // "file not found"
  const char* arises;   // how it comes about; may be empty
};

// Which table of docs/steps.md a step belongs to.
enum class StepTable { kDoor, kGameFiles, kStages };

struct StepText {
  StepTable table;
  int first, last;       // a range of kept numbers, or first == last
  const char* what;      // what failed (for the stages: the stage)
  const char* numbers;   // the usual error numbers; may be empty
};

// Every error number, in ascending order.
std::span<const ErrorText> ErrorTexts();
// Every step number and kept range, in the order of docs/steps.md.
std::span<const StepText> StepTexts();

// The row of `number` or `step`, or nullptr when the program has none.
const ErrorText* FindErrorText(int number);
const StepText* FindStepText(int step);

// "error 53 (file not found)": the number and its words.
std::string ErrorWords(int number);
// "error 53 (file not found) at step 230 (reading hiscores.txt; ...)": a
// failure as flaninst tells it.
std::string FailureWords(const DoorError& error);

}  // namespace flan
