// The PLP detail dialogs "ｾｯﾄｱｯﾌﾟ情報（X25 PLP詳細）" (`frmSetupInfoX25Sub`) and
// "（X25_4CH PLP詳細）" (`frmSetupInfoX25Sub_4CH`): one window over the rules
// of app/editors/x25/plp.h. "閉じる" checks and stores into the record,
// "ｷｬﾝｾﾙ" and the close box store nothing.
#pragma once

#include "app/editors/x25/plp.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kiptel::setup {

class PlpDetailDialog : public QDialog {
 public:
  // The PLP settings of channel `ch` of `slot` (channel 0 on the X.25 board).
  PlpDetailDialog(const SetupCtx& c, int slot, int ch, x25::Variant variant, QWidget* parent = nullptr);
  ~PlpDetailDialog() override;

  // The PLP mode that "閉じる" stored (0 VC, 1 PVC, 2 other).
  int StoredMode() const { return storedMode_; }
  // The rules behind the window.
  x25::PlpDetail& Model() { return *model_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void OnLcgn();
  // 残り: the most LCNs the chosen LCGN may have while the others keep theirs.
  void ShowRoom();
  void CommitCount();
  void OnMode(int index);
  void OnDestinations();
  void OnClose();
  void SetCell(int col, int value);
  std::int16_t Ask(const std::string& text, const std::string& title, bool question, bool error);

  SetupCtx c_;
  int slot_;
  std::unique_ptr<x25::PlpDetail> model_;
  QComboBox* lcgn_ = nullptr;
  QLineEdit* lcn_ = nullptr;
  QLabel* left_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QComboBox* mode_ = nullptr;
  QComboBox* packet_ = nullptr;
  QComboBox* window_ = nullptr;
  QLineEdit* size_ = nullptr;
  QPushButton* close_ = nullptr;
  bool loading_ = true;
  bool firstShow_ = true;
  int storedMode_ = 2;
};

}  // namespace kiptel::setup
