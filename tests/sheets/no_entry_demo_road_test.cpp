// A sheet whose inputs store into the entry a list of it chooses offers them
// only once an entry is chosen, as a channel sheet does its channel's: the
// Zengin TLS editor of the demo unit's slot C, its data brought through the
// data menu (ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ, KOBからの読込), shows 通信(2) with no
// revocation-list entry and no server certificate chosen, and the entry's
// URL, interval and target and the certificate's passphrase grey: Tab from
// either list passes them by, so that nothing is typed that goes nowhere.
// An entry chosen as a user chooses it (the keys, the mouse), its inputs are
// offered and show its values, Tab goes from the list into them, and a text
// typed there is the entry's: the slot is marked modified and the setup
// file saved holds it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"
#include "tests/sheets/offer_road.h"
#include "tests/support/file_bytes.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

constexpr int kSlotTls = 12;  // the demo unit's Zengin TLS board, slot C

struct DataSource {
  const char* label;
  const char* menu;  // the data menu's item that brings the slot its data
  bool lan = true;
};

void PrintTo(const DataSource& s, std::ostream* os) { *os << s.label; }

const DataSource kSources[] = {{"ProgramDefault", "menuDataDefault"}, {"ReadFromUnit", "menuDataKobRead"}};

// A list of 通信(2) that chooses the entry its inputs store into.
struct EntryList {
  const char* list;
  int item;                         // the entry chosen
  bool keys;                        // with the arrow keys (else the mouse)
  std::vector<const char*> inputs;  // what stores into the entry, in Tab order
  const char* box;                  // one of them, typed into
  const char* typed;
  std::function<std::string(const ZtlsExtRecord&)> stored;  // the entry's field of `box`
  const char* saved;                                        // the setup file's line with it
};

const EntryList kLists[] = {
    {"cboCRLindex", 1, true, {"txtCRLaddress", "txtCRLinterval", "cboCRLTarget"}, "txtCRLaddress",
     "http://crl.example/two.crl", [](const ZtlsExtRecord& r) { return r.Crl[1].Url; },
     "crl2=http://crl.example/two.crl,"},
    {"cboConfSCERT", 1, false, {"txtPassphrase"}, "txtPassphrase", "phrase2",
     [](const ZtlsExtRecord& r) { return r.ServerCertBlocks[1].Passphrase; }, "scert2=ON,phrase2,"},
};

class NoEntryRoad : public testing::OfferRoad<DataSource> {
 protected:
  NoEntryRoad() : OfferRoad("noentry_road") {}

  template <typename T = QWidget>
  static T* Named(QWidget* e, const char* name) {
    return e->findChild<T*>(QString::fromLatin1(name));
  }
  static bool OneOf(const QWidget* w, const std::vector<const char*>& names) {
    for (const char* n : names)
      if (w != nullptr && w->objectName() == QLatin1String(n)) return true;
    return false;
  }
  // The TLS slot saved to `file` through the data menu (which clears its
  // modified mark); the file's text.
  std::string Save(const fs::path& file) {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({kSlotTls});
    Trigger("menuDataFileSave");
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(!script.seen().empty() && script.seen().back().text.contains(QStringLiteral("正常終了")));
    return testing::ReadBytes(file);
  }
  // The focus brought to `list` with Shift+Tab from where it is, as a user
  // brings it back; false when it does not come there.
  static bool BackTo(QWidget* list) {
    for (int k = 0; k < 60 && testing::ReadyKeyTarget() != list; ++k)
      if (!testing::PressKey(Qt::Key_Tab, Qt::ShiftModifier)) return false;
    return testing::ReadyKeyTarget() == list;
  }
};

TEST_P(NoEntryRoad, TheTlsSheetOffersAnEntrysInputsOnceTheEntryIsChosen) {
  QWidget* e = OpenEditorOf(kSlotTls);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->objectName(), QStringLiteral("frmSetupInfoZtls"));
  BringData(kSlotTls, GetParam().menu);
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlotTls], kFlagSet);
  const ZtlsExtRecord& tls = ZgPkg().ztls[kSlotTls];

  // 通信(2) entered: the focus on the revocation list's entry list; neither
  // list has an entry chosen, each is offered and its entry's inputs grey.
  auto* first = Named<QComboBox>(e, kLists[0].list);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(testing::ShowTabOf(first));
  EXPECT_EQ(testing::ReadyKeyTarget(), first);
  for (const EntryList& l : kLists) {
    SCOPED_TRACE(l.list);
    auto* list = Named<QComboBox>(e, l.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(list->isEnabled());
    for (const char* name : l.inputs) {
      QWidget* w = Named(e, name);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_TRUE(w->isVisible()) << name;
      EXPECT_FALSE(w->isEnabled()) << name << " offered without an entry";
    }
  }

  int file = 0;
  for (const EntryList& l : kLists) {
    SCOPED_TRACE(l.list);
    auto* list = Named<QComboBox>(e, l.list);
    // Tab from the list passes the grey inputs by.
    ASSERT_TRUE(BackTo(list));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    const QWidget* next = testing::ReadyKeyTarget();
    EXPECT_TRUE(next != nullptr && next != list && next->isEnabled() && !OneOf(next, l.inputs))
        << "Tab from the list went to " << testing::hands_detail::Named(next).toStdString();

    // The entry chosen: its inputs offered, showing its values; Tab goes
    // from the list into them.
    if (l.keys) {
      ASSERT_TRUE(BackTo(list));
      for (int k = 0; k <= l.item; ++k) ASSERT_TRUE(testing::PressKey(Qt::Key_Down));
    } else {
      ASSERT_TRUE(testing::ChooseItem(list, l.item));
    }
    ASSERT_EQ(list->currentIndex(), l.item);
    ExpectOffered(e, l.inputs, "once the entry is chosen");
    auto* box = Named<QLineEdit>(e, l.box);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), l.stored(tls));
    ASSERT_TRUE(BackTo(list));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    next = testing::ReadyKeyTarget();
    EXPECT_TRUE(next != nullptr && next->objectName() == QLatin1String(l.inputs.front()))
        << "Tab from the list went to " << testing::hands_detail::Named(next).toStdString();

    // Typed into the box after a save, the text is the entry's: the slot is
    // marked modified, and the next save holds it.
    Save(dir_.path / "Data" / ("before" + std::to_string(++file) + ".cfg5"));
    ASSERT_EQ(kiptel::Setup().SlotModified[kSlotTls], 0);
    ASSERT_TRUE(testing::TypeInto(box, l.typed));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    EXPECT_EQ(l.stored(tls), l.typed);
    EXPECT_NE(kiptel::Setup().SlotModified[kSlotTls], 0) << "the typing is not marked";
    const std::string saved = Save(dir_.path / "Data" / ("after" + std::to_string(file) + ".cfg5"));
    EXPECT_NE(saved.find(l.saved), std::string::npos) << saved;
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, NoEntryRoad, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<DataSource>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace kiptel
