#include "app/maint/qt/status.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/windowopen.h"

namespace kiptel {

namespace {

struct Pair {
  const char* caption;  // object name of the caption label
  const char* value;    // object name of the value label
};
constexpr Pair kPairs[kStatusValueCount] = {
    {"lblSlotNo", "lblSlotNoData"},       {"lblMode", "lblModeData"},           {"lblIpAd", "lblIpAdData"},
    {"lblKibanId", "lblKibanIdData"},     {"lblKibanSta1", "lblKibanSta1Data"}, {"lblKibanSta2", "lblKibanSta2Data"},
    {"lblTitleType", "lblType"},          {"lblTitleName", "lblName"},          {"lblTitleVer", "lblVer"},
    {"lblTitleDate", "lblDate"},
};

int CurSlotIndex() { return std::clamp<int>(App().CurSlot, 0, kStatusSlots - 1); }

// A value as its label shows it, on one line: a control character of the
// board's text (a carriage return, a line or page feed) shows as a blank, not
// as a line break that would make the frame taller than the window.
QString OneLine(QString text) {
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  return text;
}

}  // namespace

StatusRequestWindow::StatusRequestWindow(MainWindowBase& main) : MaintWindowBase(main) {
  setObjectName(QStringLiteral("frmStatusRequest"));
  setWindowTitle(ui::FromCp932(kStatusCaption));
  auto* layout = new QVBoxLayout(Body());
  auto* jotai = new QGroupBox(ui::FromCp932(kStatusFrameCaption), this);
  jotai->setObjectName(QStringLiteral("fraJotai"));
  auto* version = new QGroupBox(QStringLiteral("ﾌﾟﾛｸﾞﾗﾑ情報"), this);
  version->setObjectName(QStringLiteral("fraVersion"));
  auto* g1 = new QGridLayout(jotai);
  auto* g2 = new QGridLayout(version);
  for (int i = 0; i < kStatusValueCount; ++i) {
    QGroupBox* box = i < 6 ? jotai : version;
    QGridLayout* grid = i < 6 ? g1 : g2;
    auto* cap = new QLabel(ui::FromCp932(kStatusCaptions[static_cast<std::size_t>(i)]), box);
    cap->setObjectName(QString::fromLatin1(kPairs[i].caption));
    auto* val = new QLabel(box);
    val->setObjectName(QString::fromLatin1(kPairs[i].value));
    // A value is selected and copied as a user selects any text; the focus
    // stands in the values, not on the close button.
    val->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    val->setFocusPolicy(Qt::StrongFocus);  // (Tab stops at it: the flags give it a click's focus only)
    // Room for the longest value (an IP address, a text of 8 bytes of the
    // widest characters), read or not: the window opens as wide as a read
    // makes it, its values whole without a scroll bar.
    const QFont font = val->font();
    val->setMinimumWidth(std::max(ui::TextAdvance(font, QStringLiteral("255.255.255.255")),
                                  ui::TextAdvance(font, ui::WidestCp932Text(font, kStatusTextBytes))) +
                         8);
    const int row = i < 6 ? i : i - 6;
    grid->addWidget(cap, row, 0);
    grid->addWidget(val, row, 1);
    values_[static_cast<std::size_t>(i)] = val;
  }
  layout->addWidget(jotai);
  layout->addWidget(version);
  layout->addWidget(MakeCloseButton("cmdClose"), 0, Qt::AlignRight);
  // The window closes as soon as another child window becomes active.
  WatchActivation(true);
}

void StatusRequestWindow::DispForm() {
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  if (state_.valid[slot] != 0) {
    const auto texts = StatusValueTexts(state_.records[slot]);
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i]->setText(OneLine(ui::FromCp932(texts[i])));
  } else {
    for (auto* v : values_) v->clear();
  }
  SetMenuBar(true);
}

void StatusRequestWindow::SetMenuBar(bool on) {
  SetWindowMenus(on, {"menuData", "menuDataKobRead"},
                 {"menuDataKobWrite", "menuDataFileRead", "menuDataFileSave", "menuDataDefault"},
                 state_.valid[static_cast<std::size_t>(CurSlotIndex())] != 0);
}

void StatusRequestWindow::DataKobRead() {
  const OutcomeFocus focus(*this);
  auto& frame = main_.Frame();
  auto& st = Setup();
  frame.ShowBusy(ui::FromCp932(kStatusBusyText));
  frame.SetWaitState(false);
  frame.ProgressStart(CountSelectedSlots(st.SlotSelected), 0, QStringLiteral("読込中です"));
  const bool lan = App().ConnIsLan != 0;
  std::array<std::int16_t, kStatusSlots> selected{}, failed{};
  for (int s = 0; s < kStatusSlots; ++s) selected[static_cast<std::size_t>(s)] = st.SlotSelected[static_cast<std::size_t>(s)];
  ReadStatusSlots(
      state_, selected, failed,
      [&](int s, StatusRecord& rec) -> std::int32_t {
        DeviceApi* dev = Device();
        if (dev == nullptr) return kDeviceApiUnavailable;
        return ReadSlotStatus(*dev, lan, App().ini.SlotLanAddr[static_cast<std::size_t>(s)], static_cast<std::int16_t>(s),
                              rec);
      },
      [](std::int32_t code) { return AskContinueOnCommError(code) != 7; }, [&] { frame.ProgressStep(); });
  for (int s = 0; s < kStatusSlots; ++s) st.SlotFailed[static_cast<std::size_t>(s)] = failed[static_cast<std::size_t>(s)];
  EndDeviceWork();
  ShowSlotResults();
}

void StatusRequestWindow::PrintProc() {
  const OutcomeFocus focus(*this);
  auto& frame = main_.Frame();
  const PrintWait wait(frame);
  frame.ProgressStart(11, 0, QStringLiteral("印刷中です"));
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  std::array<std::string, kStatusValueCount> texts;
  if (state_.valid[slot] != 0) texts = StatusValueTexts(state_.records[slot]);
  PrintStatus(Printer(), GetSlotName(CurSlotIndex()), texts, [&] { frame.ProgressStep(); });
}

QWidget* StatusRequestWindow::SheetFocusTarget() { return values_[0]; }

void StatusRequestWindow::SlotChange(std::int16_t& /*oldSlot*/) { DispForm(); }

void RegisterStatusRequestWindow() { RegisterMaintWindow<StatusRequestWindow>(ChildKind::StatusRequest); }

}  // namespace kiptel
