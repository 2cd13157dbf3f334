#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "AgreementTest.pb.h"
#include "MessageLogFixture.h"
#include "debug/pages/AgreementExtend.h"
#include "debug/pages/AgreementTools.h"

namespace {

using Message::Agreement::AgreementExtend;
using Message::Agreement::AgreementTools;
using Message::Agreement::LogType;

class Printer : public messagelogtest::MessageLogTest {};

// Sets a field of each kind the printer has a layout for: number, string, enum, nested message,
// list of numbers, list of messages, bool, bytes and map. The map gets a single entry because
// protobuf does not define the order of map entries, so two could not be pinned in a fixed text.
agreementtest::Role FullRole() {
  agreementtest::Role role;
  role.set_role_id(7);
  role.set_name("Ann");
  role.set_job(agreementtest::MAGE);
  role.mutable_weapon()->set_id(3);
  role.mutable_weapon()->set_name("Axe");
  for (int id : {10, 20, 30}) role.add_skill_ids(id);
  for (auto [id, name] : {std::pair{1, "a"}, std::pair{2, "b"}}) {
    auto* item = role.add_bag();
    item->set_id(id);
    item->set_name(name);
  }
  role.set_online(true);
  // The literal is split because \x takes in all the hex digits that follow: written as one
  // literal, \x01A would be read as a single escape. The value is two bytes, 0x01 and the letter
  // A.
  role.set_token(
      std::string("\x01"
                  "A"));
  (*role.mutable_attrs())["hp"] = 5;
  return role;
}

TEST_F(Printer, EveryFieldWithListsNestedMessagesAndEnums) {
  const agreementtest::Role role = FullRole();
  // The line ends are mixed and part of the format: \r\n after the header and after each Count
  // line, \n elsewhere. Enum lines have a bare colon where other single values have ":=". List
  // items are numbered from 1, and the byte 0x01 in the token comes out as the four characters
  // \001.
  const std::string expected = "Send Msg: " + role.ShortDebugString() +
                               " 2026/12/27 18:57:24\r\n{\n"
                               "   role_id:= 7\n"
                               "   name:= Ann\n"
                               "   job:MAGE\n"
                               "   weapon:= id: 3 name: \"Axe\"\n"
                               "   {\n"
                               "         id:= 3\n"
                               "         name:= Axe\n"
                               "   }\n"
                               "   skill_ids.Count=3:\r\n"
                               "   {\n"
                               "      [1]10\n"
                               "      [2]20\n"
                               "      [3]30\n"
                               "   }\n"
                               "   bag.Count=2:\r\n"
                               "   {\n"
                               "      [1]id: 1 name: \"a\"\n"
                               "               id:= 1\n"
                               "               name:= a\n"
                               "      [2]id: 2 name: \"b\"\n"
                               "               id:= 2\n"
                               "               name:= b\n"
                               "   }\n"
                               "   online:= true\n"
                               "   token:= \\001A\n"
                               "   attrs.Count=1:\r\n"
                               "   {\n"
                               "      [1]key: \"hp\" value: 5\n"
                               "               key:= hp\n"
                               "               value:= 5\n"
                               "   }\n"
                               "}";
  EXPECT_EQ(AgreementTools::Print(LogType::SEND, &role), expected);
}

TEST_F(Printer, UnsetFieldsAndTheReceivedHeader) {
  const agreementtest::Role role;
  // The short form of an empty message is empty, which leaves two spaces between "Receive Msg:"
  // and the date. Unset single values print their defaults, and empty lists still print their
  // count and braces.
  const std::string expected =
      "Receive Msg:  2026/12/27 18:57:24\r\n{\n"
      "   role_id:= 0\n"
      "   name:= \n"
      "   job:JOB_NONE\n"
      "   weapon:= \n"  // an unset message is missing: nothing between its braces
      "   {\n"
      "   }\n"
      "   skill_ids.Count=0:\r\n"
      "   {\n"
      "   }\n"
      "   bag.Count=0:\r\n"
      "   {\n"
      "   }\n"
      "   online:= false\n"
      "   token:= \n"
      "   attrs.Count=0:\r\n"
      "   {\n"
      "   }\n"
      "}";
  EXPECT_EQ(AgreementTools::Print(LogType::RECEIVED, &role), expected);
  // Any direction but SEND reads as received.
  EXPECT_EQ(AgreementTools::Print(static_cast<LogType>(5), &role), expected);
}

TEST_F(Printer, NoMessagePrintsNothing) {
  // A null message gives no header at all, unlike a message type without fields, which gives a
  // header and an empty pair of braces.
  EXPECT_EQ(AgreementTools::Print(LogType::SEND, nullptr), "");
  agreementtest::Empty empty;
  EXPECT_EQ(AgreementTools::Print(LogType::SEND, &empty), "Send Msg:  2026/12/27 18:57:24\r\n{\n}");
}

TEST_F(Printer, AnUnknownEnumNumberPrintsAsItsNumber) {
  agreementtest::Role role;
  // 42 has no name in Job, but the field keeps it. The line feeds in the search text pin the whole
  // line, so nothing may stand before or after the number.
  role.set_job(static_cast<agreementtest::Job>(42));
  EXPECT_NE(AgreementTools::Print(LogType::SEND, &role).find("\n   job:42\n"), std::string::npos);
}

// A chain nested past the depth cap: the message below the cap prints nothing, every message
// above it prints all its fields (its level after the failed one too) and closes its braces.
TEST_F(Printer, NestingBelowTheDepthCapEndsOnlyThatMessage) {
  // Eight levels more than the cap, so the cap is what ends the print and not the end of the
  // chain.
  constexpr int kLevels = AgreementTools::kMaxDepth + 8;
  agreementtest::Chain chain;
  agreementtest::Chain* link = &chain;
  for (int level = 1; level <= kLevels; ++level) {
    link->set_level(level);
    // The last link gets no child, which makes the chain exactly kLevels long, with level 1
    // outermost.
    if (level < kLevels) link = link->mutable_next();
  }
  const std::string text = AgreementTools::Print(LogType::RECEIVED, &chain);

  int opened = 0, closed = 0, levels = 0;
  std::string lastLevel;
  std::size_t pos = 0;
  // Each round takes the line that ends at pos. For the first line rfind finds no earlier line
  // feed, and npos + 1 wraps round to 0, the start of the text. pos is at least 1 there, because
  // the text opens with its header, so pos - 1 does not wrap.
  while ((pos = text.find('\n', pos)) != std::string::npos) {
    const std::size_t start = text.rfind('\n', pos - 1) + 1;
    std::string line = text.substr(start, pos - start);
    // On a line of spaces or an empty one the search gives npos, and erase then removes whatever
    // is there.
    line.erase(0, line.find_first_not_of(' '));
    if (line == "{") ++opened;
    if (line == "}") ++closed;
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix.
    if (line.rfind("level:= ", 0) == 0) {
      ++levels;
      lastLevel = line;
    }
    ++pos;
  }
  ++closed;  // the last line has no line feed
  // Of the chain's kMaxDepth + 8 messages, the eight innermost print no level line. The nested
  // message is printed before the level, so the lines run from the deepest printed message
  // outwards.
  EXPECT_EQ(levels, AgreementTools::kMaxDepth);
  EXPECT_EQ(lastLevel, "level:= 1");  // the outermost prints its level last
  EXPECT_EQ(opened, closed) << text;
  EXPECT_EQ(text.back(), '}');
  // A second print starts at the top again: the depth count is not left behind.
  agreementtest::Chain shallow;
  shallow.set_level(9);
  EXPECT_NE(AgreementTools::Print(LogType::SEND, &shallow).find("\n   level:= 9\n"),
            std::string::npos);
}

TEST_F(Printer, ListsOfAMissingOwnerPrintNothingAndPropertiesOfNothingNeither) {
  const auto* skills = agreementtest::Role::descriptor()->FindFieldByName("skill_ids");
  agreementtest::Empty empty;
  AgreementTools::Print(LogType::SEND, &empty);  // the builder holds this print now
  // Just the owner is missing here, the field descriptor is a real one. Neither call may read
  // through the null pointer.
  AgreementTools::PrintList(nullptr, skills, 3, false);
  AgreementTools::PrintProperties(nullptr, 1);
  EXPECT_EQ(AgreementTools::Print(LogType::SEND, &empty), "Send Msg:  2026/12/27 18:57:24\r\n{\n}");
}

// A direction with the exact caption expected for id 100102 and the name Role.
struct Captions {
  LogType type;
  const char* caption;
};

TEST_F(Printer, CaptionsKeepTheirSpaces) {
  // The spacing differs by side: two spaces before the colon after Client, one after Server. A
  // direction that is neither of the two gets red and no side name, whereas Print treats such a
  // value as received.
  const Captions cases[] = {
      {LogType::RECEIVED, "<color=#FFFF00>Server :     id: 100102      msg: Role</color>"},
      {LogType::SEND, "<color=#00FF00>Client  :     id: 100102      msg: Role</color>"},
      {static_cast<LogType>(2), "<color=#FF0000>id: 100102      msg: Role</color>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AgreementTools::GetLogString(c.type, 100102, "Role"), c.caption)
        << static_cast<int>(c.type);
}

// The expected answers for one field of Role. object is set for lists of messages and not for a
// single message, which redefineClass marks instead. element stays nullopt for a field that is not
// a list.
struct TypeCase {
  const char* field;
  bool list, object, redefineClass;
  std::optional<google::protobuf::FieldDescriptor::Type> element;
};

TEST_F(Printer, TypeTestsOverFields) {
  using FD = google::protobuf::FieldDescriptor;
  const TypeCase cases[] = {
      {"role_id", false, false, false, std::nullopt},
      {"name", false, false, false, std::nullopt},
      {"job", false, false, false, std::nullopt},
      {"weapon", false, false, true, std::nullopt},
      {"skill_ids", true, false, false, FD::TYPE_INT32},
      {"bag", true, true, false, FD::TYPE_MESSAGE},
      {"token", false, false, false, std::nullopt},
      {"attrs", true, true, false, FD::TYPE_MESSAGE},  // a map is a list of entries
  };
  for (const auto& c : cases) {
    const FD* f = agreementtest::Role::descriptor()->FindFieldByName(c.field);
    // Stops at a misspelled field name, before a null descriptor reaches the type tests below.
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(AgreementTools::IsList(f), c.list) << c.field;
    EXPECT_EQ(AgreementExtend::IsList(f), c.list) << c.field;
    EXPECT_EQ(AgreementTools::IsObject(f), c.object) << c.field;
    EXPECT_EQ(AgreementExtend::IsRedefineClass(f), c.redefineClass) << c.field;
    EXPECT_EQ(AgreementTools::GetCollectionElementType(f), c.element) << c.field;
  }
}

TEST_F(Printer, AMissingTypeIsAnArgumentErrorNamingIt) {
  // The unary plus turns each lambda into a plain function pointer. The two lambdas have different
  // types of their own and could not share one initializer list without it.
  for (auto test : {+[] { AgreementTools::IsList(nullptr); },
                    +[] { AgreementTools::GetCollectionElementType(nullptr); }}) {
    try {
      test();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      // The whole error text is the parameter's name, so a longer message would fail here.
      EXPECT_STREQ(e.what(), "type");
    }
  }
}

}  // namespace
