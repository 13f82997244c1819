// Rules of the two package password dialogs (authentication-information
// encryption password and access-control password): allowed characters,
// length and repetition, and the texts they show. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/services/appstate.h"
#include "platform/cp932.h"

namespace kiptel {

enum class ZgPassKind { Auth, Access };

inline constexpr int kZgPassMin = 8;
inline constexpr int kZgPassMax = 15;

// Keeps the characters 0x21 to 0x7E except the double quote, in order.
std::string FilterPassText(std::string_view text);

enum class ZgPassCheck { Ok, Length, Mismatch };
// Length first (either box below 8 characters), then exact equality.
ZgPassCheck CheckPassPair(std::string_view first, std::string_view second);

// CP932 texts.
struct ZgPassTexts {
  std::string caption;
  std::string frame;
};
ZgPassTexts PassDialogTexts(ZgPassKind kind);
inline const std::string kZgPassLabel0 = Cp("ﾊﾟｽﾜｰﾄﾞ");
inline const std::string kZgPassLabel1 = Cp("ﾊﾟｽﾜｰﾄﾞ（再入力）");
inline const std::string kZgPassOk = Cp("設定");
inline const std::string kZgPassCancel = Cp("ｷｬﾝｾﾙ");
inline const std::string kZgPassLengthMsg = Cp("ﾊﾟｽﾜｰﾄﾞは、8～15桁で入力して下さい。");
inline const std::string kZgPassMismatchMsg = Cp("ﾊﾟｽﾜｰﾄﾞが違います。");

// The field of the state entry a dialog kind reads and writes.
std::string& PassField(ZgCryptStateEntry& e, ZgPassKind kind);

}  // namespace kiptel
