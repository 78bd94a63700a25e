// Snide remarks on the way out of a call: the offer, choosing the
// addressee, the editor with its wrap, backspace and escape, the
// confirmation, the blocks in the history files and what the screen shows.
#include <gtest/gtest.h>

#include <functional>

#include "play/remarks.h"
#include "play_fixture.h"

namespace flan::testing {
namespace {

const std::string kLeavePlay = "0";
const std::string kEscapeKey = "\x1b";
const std::string kErase = "\x1b[D \x1b[D";
const std::string kDashes(40, '-');
// The confirmation's last text: keys typed before it shows answer nothing.
const std::string kConfirmation = "Press (Y) if you want to re-type message";

// What one saved remark adds to the addressee's file.
std::string Block(const std::string& writer, std::initializer_list<std::string> lines) {
  std::string out = "\r\n" + kDashes + "\r\n\r\n>> Snide remark from : " + writer + "\r\n";
  for (const std::string& line : lines) out += "\"" + line + "\"\r\n";
  return out + "\r\n" + kDashes + "\r\n";
}

// Jane (slot 2) is the caller; slots 1 and 3 are named, 4 is free.
class Remarks : public PlayCall {
 protected:
  void SetUp() override {
    PlayCall::SetUp();
    Roster({{1, "Al Pha", 120}, {2, "JANE DOE", 100, 5}, {3, "Cy Gamma", -5}});
  }
  // From the title to the offer, then "Y" and the parts of `keys`: the
  // first typed ahead from the start, each later one once the confirmation
  // of the remark the one before it ended shows.
  void RemarkKeys(const std::vector<std::string>& keys) {
    Keys(kTitleNo + kEmptyHistoryKey + kLeavePlay + "Y" + keys[0]);
    for (size_t k = 1; k < keys.size(); ++k) Confirm(keys[k]);
  }
  // Keys typed once the next confirmation shows.
  void Confirm(const std::string& keys) { env.caller().TypeOnceShown(kConfirmation, keys); }
};

struct RemarkCase {
  const char* name;
  // After "Y" at the offer, up to and with the final "0": a part for each
  // remark's end, typed once its confirmation shows.
  std::vector<std::string> keys;
  std::string al, cy;
};

class SavedRemarks : public Remarks, public ::testing::WithParamInterface<RemarkCase> {};

TEST_P(SavedRemarks, AppendExactlyTheseBlocks) {
  std::vector<std::string> keys = GetParam().keys;
  keys.back() += kTrapForAl;
  RemarkKeys(keys);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(History(1), GetParam().al);
  EXPECT_EQ(History(3), GetParam().cy);
  EXPECT_EQ(History(2), "<missing>");
}

const std::string k34(34, 'a');

INSTANTIATE_TEST_SUITE_P(
    Every, SavedRemarks,
    ::testing::Values(
        // The 41st character "g" carries "bcdefg", after the blank at
        // position 35, to line 2.
        RemarkCase{"wrap_carries_the_word", {"a" + k34 + " bcdefgh" + kEscapeKey, "\r0"},
                   Block("JANE DOE", {k34 + " ", "bcdefgh"}), "<missing>"},
        // Exactly 40 characters and Enter: no wrap.
        RemarkCase{"forty_and_enter", {"a" + std::string(40, 'w') + "\rx" + kEscapeKey, "\r0"},
                   Block("JANE DOE", {std::string(40, 'w'), "x"}), "<missing>"},
        // The blank at position 26 is out of reach: the line keeps 41.
        RemarkCase{"blank_out_of_reach", {"a" + std::string(25, 'p') + " " + std::string(15, 'q') + "r" + kEscapeKey, "\r0"},
                   Block("JANE DOE", {std::string(25, 'p') + " " + std::string(15, 'q'), "r"}), "<missing>"},
        // The blank at position 27 is the farthest a wrap looks.
        RemarkCase{"blank_at_the_edge", {"a" + std::string(26, 'p') + " " + std::string(14, 'q') + kEscapeKey, "\r0"},
                   Block("JANE DOE", {std::string(26, 'p') + " ", std::string(14, 'q')}), "<missing>"},
        // The 41st character a blank: it stays, nothing is carried.
        RemarkCase{"blank_is_the_41st", {"a" + std::string(40, 'k') + " x" + kEscapeKey, "\r0"},
                   Block("JANE DOE", {std::string(40, 'k') + " ", "x"}), "<missing>"},
        // Backspace at the start of line 2 does nothing; it can take
        // carried characters away; on line 1 it takes the last one.
        RemarkCase{"backspace", {"a" + std::string("ab\bc\r\b\bde") + kEscapeKey, "\r0"},
                   Block("JANE DOE", {"ac", "de"}), "<missing>"},
        // DEL, which terminals send for Backspace, erases the same way.
        RemarkCase{"del", {"a" + std::string("ab\x7f" "c\r\x7f" "de") + kEscapeKey, "\r0"},
                   Block("JANE DOE", {"ac", "de"}), "<missing>"},
        RemarkCase{"backspace_into_the_carry", {"a" + k34 + " bcdefg\b\bX" + kEscapeKey, "\r0"},
                   Block("JANE DOE", {k34 + " ", "bcdeX"}), "<missing>"},
        // Escape on line 2: lines 1 and 2 only; keys other than Y and
        // Enter at the confirmation are ignored.
        RemarkCase{"escape_on_line_two", {"aone\rtwo" + kEscapeKey, "three\r0"},
                   Block("JANE DOE", {"one", "two"}), "<missing>"},
        // What is typed on after escape before the confirmation shows is
        // dropped: it neither retypes ("Y"), nor confirms, nor chooses Cy.
        RemarkCase{"typed_on_after_escape", {"aone\rtwo" + kEscapeKey + "Yc\rthree\r", "\r0"},
                   Block("JANE DOE", {"one", "two"}), "<missing>"},
        // Empty lines are left out; the fifth line's carry is dropped and
        // the remark is complete without escape.
        RemarkCase{"carry_of_line_five_dropped", {"a\r\rmid\r\r" + k34 + " bcdefg", "\r0"},
                   Block("JANE DOE", {"mid", k34 + " "}), "<missing>"},
        // A remark with no text is saved all the same.
        RemarkCase{"empty_remark", {"c" + kEscapeKey, "\r0"}, "<missing>", Block("JANE DOE", {})},
        // "Y" at the confirmation: typed again, to someone else.
        RemarkCase{"retyped", {"afirst" + kEscapeKey, "ycsecond" + kEscapeKey, "\r0"}, "<missing>",
                   Block("JANE DOE", {"second"})},
        // Two remarks to Al, by "a" and by "A", each a block of its own.
        RemarkCase{"two_remarks", {"ahi" + kEscapeKey, "\rAagain" + kEscapeKey, "\r0"},
                   Block("JANE DOE", {"hi"}) + Block("JANE DOE", {"again"}), "<missing>"},
        // Free slots, letters past T, digits and punctuation choose nobody.
        RemarkCase{"keys_naming_nobody", {"dDuZ9!@[c\"so\"" + kEscapeKey, "\r0"}, "<missing>",
                   Block("JANE DOE", {"so"})}),
    [](const auto& info) { return std::string(info.param.name); });

// Five remarks make a full call: the letter typed after the fifth is the
// trap offer's, and Al's file holds five blocks.
TEST_F(Remarks, TheFifthRemarkEndsTheRemarksAndTheTrapOfferFollows) {
  std::vector<std::string> keys{""};
  std::string five;
  for (int k = 1; k <= 5; ++k) {
    keys.back().append("a").append(std::to_string(k)).append(kEscapeKey);
    keys.push_back("\r");
    five += Block("JANE DOE", {std::to_string(k)});
  }
  keys.back() += "c";
  RemarkKeys(keys);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(History(1), five);
  EXPECT_EQ(History(3), "<missing>");
  EXPECT_EQ(Stored()[2].TrapTarget, 3);
}

// A paste of twenty lines in one burst: the first five are the remark; the
// other fifteen had come before the confirmation showed and answer nothing,
// and the confirmation waits for the caller's own key after the paste.
TEST_F(Remarks, APasteOfTwentyLinesIsOneRemarkAndTheConfirmationWaitsForItsKey) {
  RemarkKeys({""});
  const double chosen = kCartoonSeconds + 1, pasted = chosen + 1, confirmed = pasted + 3;
  Keys("a", chosen);
  for (int k = 1; k <= 20; ++k) Keys("Yes Cy, 0 is line " + std::to_string(k) + "\r", pasted);
  Keys("\r0" + kTrapForAl, confirmed);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  std::initializer_list<std::string> five = {"Yes Cy, 0 is line 1", "Yes Cy, 0 is line 2", "Yes Cy, 0 is line 3",
                                             "Yes Cy, 0 is line 4", "Yes Cy, 0 is line 5"};
  EXPECT_EQ(History(1), Block("JANE DOE", five));
  EXPECT_EQ(History(3), "<missing>");
  EXPECT_EQ(Stored()[2].TrapTarget, 1);
  const size_t after = Caller().find(kConfirmation) + kConfirmation.size();
  ASSERT_LT(after, Caller().size());
  EXPECT_NEAR(env.caller().SentAt(after), confirmed, 1e-9) << "the confirmation took a key of the paste";
}

// Enter pressed a moment after escape, once the confirmation shows, saves
// the remark at once, however soon it follows.
class EnterSoonAfterEscape : public Remarks, public ::testing::WithParamInterface<double> {};

TEST_P(EnterSoonAfterEscape, SavesTheRemark) {
  const double escaped = kCartoonSeconds + 1;
  Keys(kTitleNo + kEmptyHistoryKey + kLeavePlay + "Yahi");
  Keys(kEscapeKey, escaped);
  Keys("\r", escaped + GetParam());
  // A confirmation that took no Enter would take neither key.
  Keys("0" + kTrapForAl, escaped + 1);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(History(1), Block("JANE DOE", {"hi"}));
  EXPECT_NEAR(env.caller().SentAt(Caller().find(kConfirmation)), escaped, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Every, EnterSoonAfterEscape, ::testing::Values(0.1, 0.3, 0.45));

TEST_F(Remarks, TheCallersOwnLetterIsAccepted) {
  RemarkKeys({"bme" + kEscapeKey, "\r0" + kTrapForAl});
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(History(2), Block("JANE DOE", {"me"}));
}

TEST_F(Remarks, ControlBytesAndLocalKeysNeverReachTheRemarkOrTheScreen) {
  // The line's keys at once; the local up-arrow while the editor waits,
  // then the code page's letters and drawing characters.
  const std::string controls = std::string("\x00\x01\x02\x07\x09\x0a\x0c\x1a", 8);
  RemarkKeys({"ah" + controls + "i"});
  env.keyboard().Press(kUpArrow, kCartoonSeconds + 2);
  const std::string high = "\x80\xB3\xC8\xFE\xFF";
  env.caller().Type(high + "!" + kEscapeKey, kCartoonSeconds + 3);
  env.caller().Type("\r0" + kTrapForAl, kCartoonSeconds + 4);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(History(1), Block("JANE DOE", {"hi" + high + "!"}));
  // Between the line prompt and the confirmation only the kept keys went
  // out: no control byte, no part of the local key.
  const std::string& out = Caller();
  const size_t from = out.find(" 1> ") + 4;
  const std::string echoed = out.substr(from, out.find("\x1b[13H", from) - from);
  EXPECT_EQ(echoed, "hi" + high + "!") << Readable(echoed);
}

// Alt and a key, which terminals send as ESC and the key at once, is one
// key with no character: on the board it throws nothing, at the prompt it
// chooses nobody, in the editor it is not typed and ends no remark.
TEST_F(Remarks, AltKeysThrowNothingChooseNobodyAndEndNoRemark) {
  Keys(kTitleNo + kEmptyHistoryKey);
  env.caller().Press(Key::Alt('a'));
  Keys(kLeavePlay + "Y");
  env.caller().Press(Key::Alt('c'));
  Keys("ah");
  env.caller().Press(Key::Alt('x'));
  Keys("i" + kEscapeKey);
  // The confirmation once it shows, as what comes before it is dropped.
  Confirm("\r0" + kTrapForAl);
  // No draw is scripted: a throw would fail the test.
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(History(1), Block("JANE DOE", {"hi"}));
  EXPECT_EQ(History(3), "<missing>");
  EXPECT_EQ(Stored()[1].PlayerPoints, 120);
}

TEST_F(Remarks, WrapErasesTheCarriedWordAndRedrawsItOnTheNextLine) {
  RemarkKeys({"a" + k34 + " bcdefgh" + kEscapeKey, "\r0" + kTrapForAl});
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("g" + [] {
    std::string erase;
    for (int i = 0; i < 6; ++i) erase += kErase;
    return erase;
  }() + "\x1b[15H\x1b[46C\xB3" + "\x1b[16H\x1b[46C\xB3" + "\x1b[16H\x1b[1C 2> bcdefg")) << Readable(Caller());
  EXPECT_EQ(CountSent(kErase), 6);
}

TEST_F(PlayCall, AnOnlookersRemarkIsSignedWithTheNameTheCallerCameWith) {
  Roster({{1, "Al Pha"}, {3, "Cy Gamma"}});
  // Declines to join: no history review, no pies; any key leaves the trap
  // offer.
  Keys(kTitleNo + "n" + kLeavePlay + "Yahello" + kEscapeKey);
  // The confirmation after the pause of declining (three seconds) and the
  // cartoon.
  Keys("\r0" + std::string("0"), 3 + kCartoonSeconds + 1);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_EQ(History(1), Block("JANE DOE", {"hello"}));
}

struct EditorEnd {
  const char* name;
  ExitReason reason;
  std::function<void(FakeEnv&)> arrange;
  double ends_by;  // the fake clock when the call is over
};

class EndsInTheEditor : public Remarks, public ::testing::WithParamInterface<EditorEnd> {};

TEST_P(EndsInTheEditor, SaveNothingOfTheCall) {
  const std::string before = env.disk().Get("players.txt");
  Draws({0.5});  // a hit at Cy first, so that there is something to lose
  Keys(kTitleNo + kEmptyHistoryKey + "c" + kLeavePlay + "Yahalf a remar");
  GetParam().arrange(env);
  EXPECT_EQ(Call(), GetParam().reason);
  EXPECT_LE(env.now, GetParam().ends_by);
  EXPECT_EQ(env.disk().Get("players.txt"), before);
  EXPECT_EQ(History(1), "<missing>");
  EXPECT_EQ(History(3), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    Every, EndsInTheEditor,
    ::testing::Values(EditorEnd{"carrier_lost", ExitReason::kCarrierLost,
                                [](FakeEnv& env) { env.caller().HangUp(kCartoonSeconds + 1); }, kCartoonSeconds + 1.5},
                      EditorEnd{"sysop_f10", ExitReason::kSysopReturn,
                                [](FakeEnv& env) { env.keyboard().Press(kF10, 20); }, 20.5},
                      // The arrival cartoon, then the editor's five minutes.
                      EditorEnd{"input_timeout", ExitReason::kInputTimeout, [](FakeEnv&) {},
                                kCartoonSeconds + 301}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Remarks, EditorRowsConfirmationPromptAndListOnScreen) {
  RemarkKeys({"a" + k34 + " bcdefgh" + kEscapeKey});
  env.caller().HangUp(kCartoonSeconds + 1);  // at the confirmation: the screen stays as it is
  EXPECT_EQ(Call(), ExitReason::kCarrierLost);
  VtScreen& s = ScreenBeforeGoodbye();
  EXPECT_EQ(s.Text(5, 2, 41), " Enter the letter of the user you want   ");
  EXPECT_EQ(s.Text(6, 2, 41), "  to leave a 5 lines smart remark to:    ");
  EXPECT_EQ(s.Text(8, 2, 41), "      Enter 0 (zero) to quit :           ");
  EXPECT_EQ(s.Text(12, 2, 40), "Press (Y) if you want to re-type message");
  EXPECT_EQ(s.Text(13, 2, 40), " Thankyou, End of Message. Hit [ENTER]  ");
  // The carried word left line 1 (its 41st character too) for line 2.
  EXPECT_EQ(s.Text(15, 2, 46), " 1> " + k34 + "       \xB3");
  EXPECT_EQ(s.Text(16, 2, 46), " 2> bcdefgh" + std::string(34, ' ') + "\xB3");
  EXPECT_EQ(s.Text(17, 2, 46), std::string(46, ' '));
  // The list on the right: letter, name padded to 28, points at column 75.
  EXPECT_EQ(s.Text(2, 48, 33), "[A] Al Pha                  120  ");
  EXPECT_EQ(s.Text(3, 48, 33), "[B] JANE DOE                100  ");
  EXPECT_EQ(s.Text(4, 48, 33), "[C] Cy Gamma                -5   ");
  EXPECT_EQ(s.Text(5, 48, 33), std::string(33, ' '));
  // Colour pairs: the list in pair 6, the typed text in pair 7.
  EXPECT_EQ(s.Fore(2, 52), s.Fore(4, 75));
  EXPECT_NE(s.Fore(2, 52), s.Fore(15, 6));
}

TEST_F(Remarks, SavingClearsTheEditorAndWaitsAfterThePrompt) {
  RemarkKeys({"ahi\rthere" + kEscapeKey, "\r"});
  env.caller().HangUp(kCartoonSeconds + 2);  // while choosing the next addressee
  EXPECT_EQ(Call(), ExitReason::kCarrierLost);
  EXPECT_EQ(History(1), Block("JANE DOE", {"hi", "there"}));
  VtScreen& s = ScreenBeforeGoodbye();
  for (int row : {12, 13, 15, 16, 17, 18, 19, 20}) EXPECT_EQ(s.Text(row, 2, 46), std::string(46, ' ')) << row;
  EXPECT_EQ(s.Text(8, 2, 41), "      Enter 0 (zero) to quit :           ");
  EXPECT_EQ(s.Text(2, 48, 10), "[A] Al Pha");
  EXPECT_EQ(s.CursorRow(), 8);
  EXPECT_EQ(s.CursorColumn(), 32);
}

TEST_F(PlayCall, DecliningTheOfferStillLeavesTheListOnScreen) {
  const std::string long_name(30, 'L');
  Roster({{1, "Al Pha"}, {2, "JANE DOE"}, {5, long_name, 7}});
  Keys(kTitleNo + kEmptyHistoryKey + kLeavePlay + kNoRemarks + kTrapForAl);
  EXPECT_EQ(Call(), ExitReason::kReturned);
  EXPECT_TRUE(Sent("\x1b[6H\x1b[20Cto any of the players ? (Y/N) "));
  VtScreen& s = ScreenBeforeTrapOffer();
  EXPECT_EQ(s.Text(2, 48, 10), "[A] Al Pha");
  EXPECT_EQ(s.Text(3, 48, 12), "[B] JANE DOE");
  EXPECT_EQ(s.Text(4, 48, 33), std::string(33, ' '));
  // A long name is cut to its 28 characters; the points cover the 24th on.
  EXPECT_EQ(s.Text(6, 48, 33), "[E] " + std::string(23, 'L') + "  7LL ");
  EXPECT_EQ(s.Row(7), "");
}

}  // namespace
}  // namespace flan::testing
