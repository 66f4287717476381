/*
 * Covers the telnet layer between the caller's client and the door, from single bytes up to whole
 * option negotiations. TelnetInput is fed one byte at a time, and a step may carry a data byte for
 * the door or a reply for the client. Its Options() hold the negotiation state those replies
 * depend on, so an offer made with AskOn beforehand turns a later DO or WILL from a request into
 * an answer. The Enter key is settled in a second stage on the data that framing leaves, and
 * output has its own encoder.
 */
#include "platform/line/telnet_framing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace quillbrook {
namespace {

struct FramingCase {
  const char* name;
  // The literals in the tables need their s suffix: option 00 is a zero byte, and a plain literal
  // would end the string there.
  std::string input;
  std::string data;     // what the door reads
  std::string replies;  // what goes back to the caller's client
};

using namespace std::string_literals;

// A failing case is reported by its name, not as a dump of its bytes.
void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

class TelnetInputTable : public ::testing::TestWithParam<FramingCase> {};

// No offer is made first, so the client opens each negotiation. FF FD 01 (DO ECHO) must therefore
// be answered FF FB 01 (WILL ECHO), while the same bytes in the negotiation test below draw no
// reply.
TEST_P(TelnetInputTable, TakesCommandsOutOfTheInput) {
  const FramingCase& c = GetParam();
  TelnetInput telnet;
  std::string data, replies;
  for (char byte : c.input) {
    TelnetStep step = telnet.Feed(static_cast<uint8_t>(byte));
    // Data and replies are gathered apart, so a command byte leaking into the input shows up as
    // well as a wrong answer.
    if (step.hasData) data.push_back(static_cast<char>(step.data));
    if (step.hasReply) replies.append(step.reply.begin(), step.reply.end());
  }
  EXPECT_EQ(data, c.data);
  EXPECT_EQ(replies, c.replies);
}

// FF starts a command: FB is WILL, FC WONT, FD DO, FE DONT, and FA to FF F0 encloses a
// subnegotiation. In FF FA 18 FF FF F0 FF F0 z the doubled FF is content, so the first F0 closes
// nothing, the second does, and only z is data. Literals are split before letters such as b
// because a hex escape swallows every hex digit that follows. The case names become test names, so
// they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TelnetInputTable,
    ::testing::Values(
        FramingCase{"PlainBytesPass", "ab\x1B[A\x80\x01"s, "ab\x1B[A\x80\x01"s, ""},
        FramingCase{"DoubledIacIsDataFF", "a\xFF\xFF" "b"s, "a\xFF" "b"s, ""},
        FramingCase{"DoEchoIsAgreed", "\xFF\xFD\x01"s, "", "\xFF\xFB\x01"s},
        FramingCase{"DoBinaryAndSuppressGoAheadAgreed", "\xFF\xFD\x00\xFF\xFD\x03"s, "",
                    "\xFF\xFB\x00\xFF\xFB\x03"s},
        FramingCase{"ConfirmationIsNotAnswered", "\xFF\xFD\x01\xFF\xFD\x01"s, "", "\xFF\xFB\x01"s},
        FramingCase{"DoUnknownIsRefused", "\xFF\xFD\x1F"s, "", "\xFF\xFC\x1F"s},
        FramingCase{"DontAfterDoIsConfirmed", "\xFF\xFD\x01\xFF\xFE\x01"s, "",
                    "\xFF\xFB\x01\xFF\xFC\x01"s},
        FramingCase{"DontWhenOffIsQuiet", "\xFF\xFE\x01"s, "", ""},
        FramingCase{"WillSuppressGoAheadAccepted", "\xFF\xFB\x03"s, "", "\xFF\xFD\x03"s},
        FramingCase{"WillEchoFromClientRefused", "\xFF\xFB\x01"s, "", "\xFF\xFE\x01"s},
        FramingCase{"WillTerminalTypeRefused", "\xFF\xFB\x18"s, "", "\xFF\xFE\x18"s},
        FramingCase{"WontWhenOffIsQuiet", "\xFF\xFC\x00"s, "", ""},
        FramingCase{"WontAfterWillIsConfirmed", "\xFF\xFB\x00\xFF\xFC\x00"s, "",
                    "\xFF\xFD\x00\xFF\xFE\x00"s},
        FramingCase{"SubnegotiationSkipped", "a\xFF\xFA\x18\x00xterm\xFF\xF0" "b"s, "ab", ""},
        FramingCase{"DoubledIacInsideSubnegotiation", "\xFF\xFA\x18\xFF\xFF\xF0\xFF\xF0z"s, "z", ""},
        FramingCase{"UnclosedSubnegotiationEndsAtCommand",
                    "\xFF\xFA\x18" "abc\xFF\xFB\x03x"s, "x", "\xFF\xFD\x03"s},
        // What an Enter key is, is for the key input to say (below).
        FramingCase{"CrLfAndCrNulPass", "a\r\nb\r\0c"s, "a\r\nb\r\0c"s, ""},
        FramingCase{"OtherCommandsSwallowed", "a\xFF\xF1" "b\xFF\xF6" "c\xFF\xF9"s, "abc", ""}),
    [](const auto& info) { return info.param.name; });

// The door has offered character mode (it will echo and suppress go-ahead,
// binary both ways); what the client sends back, and what the door answers.
struct NegotiationCase {
  // Becomes part of the test's name, so it must be unique within the table.
  const char* name;
  std::string fromClient;
  std::string answers;  // the door's answers to what the client sent
  bool stillAsking;     // an offer of the door's has no answer yet
  std::string on;       // the options in force: E echo, S suppress go-ahead, B binary (door), b binary (client)
};

void PrintTo(const NegotiationCase& c, std::ostream* out) { *out << c.name; }

// The options in force, in the letters of NegotiationCase::on.
std::string OptionsOn(const TelnetOptions& options) {
  // The letters come in a fixed order, so expectations must be spelled E, S, B, b. The client's
  // own suppress go-ahead has no letter: ClientOffersItsOwn gets it agreed and still expects ESBb.
  std::string on;
  if (options.IsOn(TelnetSide::kDoor, telnet::kEcho)) on += 'E';
  if (options.IsOn(TelnetSide::kDoor, telnet::kSuppressGoAhead)) on += 'S';
  if (options.IsOn(TelnetSide::kDoor, telnet::kBinary)) on += 'B';
  if (options.IsOn(TelnetSide::kClient, telnet::kBinary)) on += 'b';
  return on;
}

class TelnetNegotiationTable : public ::testing::TestWithParam<NegotiationCase> {};

// All four offers go out before the first client byte, so FF FD 01 here settles the echo offer and
// must not be answered. Replying to a confirmation could set both ends answering each other
// forever.
TEST_P(TelnetNegotiationTable, TheDoorsOffersAreAnsweredWithoutLoops) {
  const NegotiationCase& c = GetParam();
  TelnetInput telnet;
  std::string offers;
  // The order matters, since the offers are compared as one string. Binary is in twice because
  // each direction is negotiated by itself: WILL for the door's side, DO for the client's.
  const std::pair<TelnetSide, uint8_t> wanted[] = {{TelnetSide::kDoor, telnet::kEcho},
                                                   {TelnetSide::kDoor, telnet::kSuppressGoAhead},
                                                   {TelnetSide::kDoor, telnet::kBinary},
                                                   {TelnetSide::kClient, telnet::kBinary}};
  for (auto [side, option] : wanted) {
    std::optional<TelnetCommand> request = telnet.Options().AskOn(side, option);
    ASSERT_TRUE(request);
    // The braces make a string of exactly three characters, so binary's option 00 is kept.
    offers += std::string{'\xFF', static_cast<char>(request->verb), static_cast<char>(option)};
  }
  EXPECT_EQ(offers, "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s);
  std::string answers, data;
  for (char byte : c.fromClient) {
    TelnetStep step = telnet.Feed(static_cast<uint8_t>(byte));
    if (step.hasReply) answers.append(step.reply.begin(), step.reply.end());
    if (step.hasData) data.push_back(static_cast<char>(step.data));
  }
  EXPECT_EQ(answers, c.answers);
  EXPECT_EQ(data, "");
  // One open offer is enough: PartlyAnswered settles echo and suppress go-ahead, and the two
  // binary offers keep this true.
  EXPECT_EQ(telnet.Options().Asking(), c.stillAsking);
  EXPECT_EQ(OptionsOn(telnet.Options()), c.on);
  // What is in force is never asked for again.
  for (auto [side, option] : wanted) {
    if (telnet.Options().IsOn(side, option)) {
      // Printed as int, because a uint8_t would come out as a character.
      EXPECT_FALSE(telnet.Options().AskOn(side, option)) << int(option);
    }
  }
}

TEST(TelnetOptions, AnOptionAskedForIsNotAskedForAgainBeforeItsAnswer) {
  TelnetOptions options;
  EXPECT_EQ(options.AskOn(TelnetSide::kDoor, telnet::kEcho), (TelnetCommand{telnet::kWill, telnet::kEcho}));
  EXPECT_FALSE(options.AskOn(TelnetSide::kDoor, telnet::kEcho));
  EXPECT_EQ(options.AskOn(TelnetSide::kClient, telnet::kBinary), (TelnetCommand{telnet::kDo, telnet::kBinary}));
  EXPECT_TRUE(options.Asking());
  // Received returns the command to send back, and it is empty here because DO answers the door's
  // own WILL.
  EXPECT_FALSE(options.Received(telnet::kDo, telnet::kEcho));
  EXPECT_TRUE(options.Asking());
  // A refusal settles an offer just as agreement does: nothing is sent back, and with echo already
  // answered no request is left open.
  EXPECT_FALSE(options.Received(telnet::kWont, telnet::kBinary));
  EXPECT_FALSE(options.Asking());
}

// EchoOffOnceAndOnAgain in steps: DO answers the offer silently, DONT is confirmed with FF FC 01,
// the second DONT changes nothing and is ignored, and the last DO is a fresh request answered FF
// FB 01. It is still asking at the end because the other three offers were never answered.
INSTANTIATE_TEST_SUITE_P(
    Offers, TelnetNegotiationTable,
    ::testing::Values(
        NegotiationCase{"NoAnswerYet", "", "", true, ""},
        NegotiationCase{"AllAgreed", "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x00\xFF\xFB\x00"s, "", false, "ESBb"},
        NegotiationCase{"AgreedTwiceIsAnsweredNever",
                        "\xFF\xFD\x01\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x03\xFF\xFD\x00\xFF\xFB\x00\xFF\xFB\x00"s, "", false,
                        "ESBb"},
        NegotiationCase{"BinaryRefusedBothWays", "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFE\x00\xFF\xFC\x00"s, "", false, "ES"},
        NegotiationCase{"PartlyAnswered", "\xFF\xFD\x01\xFF\xFD\x03"s, "", true, "ES"},
        // The client's own offers get their answers among the door's.
        NegotiationCase{"ClientOffersItsOwn",
                        "\xFF\xFB\x18\xFF\xFB\x1F\xFF\xFB\x03\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x00\xFF\xFB\x00"s,
                        "\xFF\xFE\x18\xFF\xFE\x1F\xFF\xFD\x03"s, false, "ESBb"},
        NegotiationCase{"ClientWillNotEchoForTheDoor", "\xFF\xFB\x01\xFF\xFD\x01"s, "\xFF\xFE\x01"s, true, "E"},
        // An option agreed and then switched off is confirmed once; asked
        // for again by the client, it is agreed again.
        NegotiationCase{"EchoOffOnceAndOnAgain", "\xFF\xFD\x01\xFF\xFE\x01\xFF\xFE\x01\xFF\xFD\x01"s,
                        "\xFF\xFC\x01\xFF\xFB\x01"s, true, "E"},
        NegotiationCase{"BinaryOffAfterAgreement", "\xFF\xFB\x00\xFF\xFC\x00\xFF\xFC\x00"s, "\xFF\xFE\x00"s, true, ""}),
    [](const auto& info) { return info.param.name; });

struct EnterCase {
  const char* name;
  std::string data;  // as the framing leaves it
  std::string keys;  // what the door reads as keys
};

void PrintTo(const EnterCase& c, std::ostream* out) { *out << c.name; }

class TelnetEnterKeyTable : public ::testing::TestWithParam<EnterCase> {};

TEST_P(TelnetEnterKeyTable, TheEnterKeyIsOneCr) {
  TelnetEnterKey enter;
  std::string keys;
  for (char c : GetParam().data) {
    auto byte = static_cast<uint8_t>(c);
    // Asked before Took, since whether LF or NUL is a tail depends on the byte before it.
    if (!enter.IsEnterTail(byte)) keys.push_back(c);
    // Dropped bytes are reported too, which ends the CR's claim. In CR LF LF the first LF is
    // dropped and the second stays as a key.
    enter.Took(byte);
  }
  EXPECT_EQ(keys, GetParam().keys);
}

// In CR CR NUL the second CR is a key of its own and takes the NUL as its tail, so two CRs remain.
INSTANTIATE_TEST_SUITE_P(
    Keys, TelnetEnterKeyTable,
    ::testing::Values(EnterCase{"CrNulIsCr", "a\r\0b"s, "a\rb"}, EnterCase{"CrLfIsCr", "a\r\nb"s, "a\rb"},
                      EnterCase{"CrCrNulKeepsBoth", "\r\r\0"s, "\r\r"},
                      EnterCase{"OnlyOneTailPerCr", "\r\n\n\r\0\0"s, "\r\n\r\0"s},
                      EnterCase{"LfAloneStays", "a\nb"s, "a\nb"}, EnterCase{"NulAloneStays", "\0a"s, "\0a"s},
                      EnterCase{"LfAfterAnotherKeyStays", "\rx\n"s, "\rx\n"}),
    [](const auto& info) { return info.param.name; });

// A lone FF on the wire would be read as the start of a command. The return value says how many
// bytes of the array to send, so after FE only the first is looked at.
TEST(TelnetOutput, DoublesFFAndNothingElse) {
  std::array<uint8_t, 2> out{};
  EXPECT_EQ(TelnetEncode(0xFF, out), 2);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0xFF, 0xFF}));
  EXPECT_EQ(TelnetEncode(0xFE, out), 1);
  EXPECT_EQ(out[0], 0xFE);
}

}  // namespace
}  // namespace quillbrook
