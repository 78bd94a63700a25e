/*
 * Reads the sample game files as raw bytes, line ends unchanged and a missing one as empty, or
 * copies them into a test's directory.
 */
#include "support/sample_files.h"

#include <fstream>
#include <iterator>

namespace flan::testing {

std::string SampleFile(const std::string& name) {
  std::ifstream in(std::string(FLAN_SAMPLES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CopySamples(const TempDir& dir, std::initializer_list<const char*> names) {
  for (const char* name : names) dir.CopyFrom(FLAN_SAMPLES_DIR, name);
}

}  // namespace flan::testing
