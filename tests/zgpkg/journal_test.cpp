// Journal settings: key padding, the JTS text and the cipher-key settings.
#include <gtest/gtest.h>

#include "app/zgpkg/journal.h"

namespace kiptel {
namespace {

TEST(ZgPkgJournal, KeyPaddingRoundTrips) {
  struct Case {
    std::string key;
    std::string padded;
  };
  const Case cases[] = {
      {"", " QWERTYUIOPASDFGHJKLZXCVBNM"},
      {"abcdefgh", "abcdefgh QWERTYUIOPASDFGHJKLZXCV"},
      {std::string(30, 'k'), std::string(30, 'k') + " Q"},
      // The fill's first two characters inside the key do not confuse the reader.
      {"ab Qcdefgh", "ab Qcdefgh QWERTYUIOPASDFGHJKLZX"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyPadding(c.key), c.padded) << c.key;
    EXPECT_EQ(KeyUnPadding(c.padded), c.key) << c.key;
  }
  EXPECT_EQ(KeyUnPadding(""), "");
  EXPECT_EQ(KeyUnPadding("nofill"), "nofill");
}

TEST(ZgPkgJournal, JtsTextLines) {
  const JournalKeyEntry e{"abcdefgh", "id1", "id2", "p=1", "p2"};
  const std::string text = JtsText(e);
  EXPECT_EQ(text, "key=abcdefgh QWERTYUIOPASDFGHJKLZXCV\nid1=id1\npasswd1=p=1\nid2=id2\npasswd2=p2\n");
  JournalKeyEntry back;
  ReadJtsText(back, text);
  EXPECT_EQ(back, e);
  // CR LF reads alike; unknown names and case differences are passed over;
  // a field the text does not name keeps its value; a blank after "=" is kept.
  JournalKeyEntry partial{"keep1234", "keep", "", "", ""};
  ReadJtsText(partial, "ID1=x\r\npasswd2= sp\r\nnoequals\r\nkey=\r\n");
  EXPECT_EQ(partial, (JournalKeyEntry{"", "keep", "", "", " sp"}));
  EXPECT_EQ(JtsText(JournalKeyEntry{}), "key=\nid1=\npasswd1=\nid2=\npasswd2=\n");
  // A line cut at a NUL loses the CR before it with its line end.
  JournalKeyEntry cut;
  ReadJtsText(cut, std::string("passwd2=pw\r\0x\n", 14));
  EXPECT_EQ(cut.passwd2, "pw");
  EXPECT_EQ(JtsText(cut), "key=\nid1=\npasswd1=\nid2=\npasswd2=pw\n");
}

TEST(ZgPkgJournal, CipherKeySettingsBySlot) {
  std::array<JournalKeyEntry, kZgSlotCount> keys{};
  keys[3] = {"key33333", "a", "b", "c", "d"};
  keys[14] = {"", "x", "", "", ""};
  JournalSlotMask sections{};
  sections[3] = sections[14] = true;
  std::string text;
  ASSERT_TRUE(CipherKeyText(keys, sections, text));
  EXPECT_EQ(text,
            "KEYCFGVERSION=500\r\n[KEY_SETUP_03]\r\njaxkey=key33333 QWERTYUIOPASDFGHJKLZXCV\r\nid1=a\r\n"
            "passwd1=c\r\nid2=b\r\npasswd2=d\r\n[KEY_SETUP_14]\r\njaxkey=\r\nid1=x\r\npasswd1=\r\nid2=\r\n"
            "passwd2=\r\n");
  EXPECT_FALSE(CipherKeyText(keys, JournalSlotMask{}, text));
  EXPECT_EQ(text, "KEYCFGVERSION=500\r\n");

  // Reading: only code-81 slots take their section; a slot number outside
  // 00 to 14 names no slot; lines before the first header count for slot 0.
  JournalSlotMask code81{};
  code81[0] = code81[3] = code81[5] = true;
  std::array<JournalKeyEntry, kZgSlotCount> read{};
  ReadCipherKeyText(read, code81,
                    "KEYCFGVERSION=500\rid1=zero\r[KEY_SETUP_03]\r\njaxkey=k3\r\n[KEY_SETUP_15]\r\nid1=bad\r\n"
                    "[KEY_SETUP_99]\r\nid1=bad\r\n[KEY_SETUP_04]\r\nid1=not81\r\n[KEY_SETUP_05]\nid2=five\n");
  EXPECT_EQ(read[0].id1, "zero");
  EXPECT_EQ(read[3].key, "k3");
  EXPECT_EQ(read[4].id1, "");
  EXPECT_EQ(read[5].id2, "five");
  for (const auto& e : read) EXPECT_NE(e.id1, "bad");
}

}  // namespace
}  // namespace kiptel
