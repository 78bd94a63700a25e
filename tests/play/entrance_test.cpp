// What the entrance settles for each way in: the name, who vouches for it
// and the colour, as the rest of the call will read them, and what
// vouchers.txt holds of it afterwards.
#include <gtest/gtest.h>

#include "play/entrance.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

struct WayInCase {
  const char* name;
  std::vector<std::string> args;
  // The drop file's line 4, names and graphics; no drop file for LOCAL.
  std::string port, first, last, graphics;
  std::string console_keys, line_keys;
  bool chooses_password;  // on the line, once its prompts show
  std::string settled_name;
  Voucher vouched_by;
  bool colour;
  std::string vouchers;  // vouchers.txt afterwards ("<missing>": none)
};

void PrintTo(const WayInCase& c, std::ostream* os) { *os << c.name; }

class Entrance : public PlayCall, public ::testing::WithParamInterface<WayInCase> {};

TEST_P(Entrance, SettlesTheCaller) {
  const WayInCase& c = GetParam();
  if (!c.port.empty()) WriteDropFile(c.port, "2400 BAUD,N,8,1", c.first, c.last, c.graphics);
  env.keyboard().Type(c.console_keys);
  Keys(c.line_keys);
  if (c.chooses_password) {
    env.caller().TypeOnceShown("Password (6 characters or more) : ", "custard1\r");
    env.caller().TypeOnceShown("The same password again : ", "custard1\rn\r");
  }
  std::optional<flan::Caller> settled;
  EXPECT_EQ(Run(c.args, [&](Door& door) {
              std::optional<BoardCall> board = AdmitCall(door);
              settled = SettleCaller(door, board);
            }),
            ExitReason::kReturned);
  ASSERT_TRUE(settled);
  EXPECT_EQ(settled->name, c.settled_name);
  EXPECT_EQ(settled->vouched_by, c.vouched_by);
  EXPECT_EQ(settled->colour, c.colour);
  EXPECT_EQ(env.disk().Get("vouchers.txt"), c.vouchers);
  EXPECT_EQ(Local().find("Password") != std::string::npos || Caller().find("Password") != std::string::npos,
            c.chooses_password);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayIn, Entrance,
    ::testing::Values(
        // The sysop at the console types the names as they come.
        WayInCase{"local_tail", {"LOCAL"}, "", "", "", "", " jane\rdoe\ry\rn\r", "", false,
                  " jane Doe", Voucher::kConsole, false, "<missing>"},
        // A drop file's local line: its name and graphics, nothing recorded.
        WayInCase{"drop_file_on_the_console", {}, "COM0", "JANE", "DOE", "2", "", "", false,
                  "JANE DOE", Voucher::kConsole, true, "<missing>"},
        // Naming nobody there: the name entry's answer wins over the file's mono.
        WayInCase{"nobody_on_the_console", {}, "COM0", "", "", "1", "jane\rdoe\ry\ry\r", "", false,
                  "Jane Doe", Voucher::kConsole, true, "<missing>"},
        // The BBS's word for its caller, kept for good.
        WayInCase{"bbs_drop_file", {}, "COM1", "JANE", "DOE", "1", "", "", false,
                  "JANE DOE", Voucher::kBbs, false, "\"JANE DOE\",\"BBS\"\r\n"},
        // The port: a tidied name, proved by its new password; colour as answered.
        WayInCase{"port_login", {}, "COM1", "", "", "2", "", " jane \r doe\ry\r", true,
                  "Jane Doe", Voucher::kPort, false, "\"Jane Doe\",\"PORT\"\r\n"}),
    [](const ::testing::TestParamInfo<WayInCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flan::testing
