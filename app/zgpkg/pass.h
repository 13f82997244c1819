// Rules of the two package password dialogs (authentication-information
// encryption password and access-control password): allowed characters,
// length and repetition, and the texts they show. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/services/appstate.h"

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
  const char* caption;
  const char* frame;
};
ZgPassTexts PassDialogTexts(ZgPassKind kind);
inline constexpr const char kZgPassLabel0[] = "\xCA\xDF\xBD\xDC\xB0\xC4\xDE";  // ﾊﾟｽﾜｰﾄﾞ
// ﾊﾟｽﾜｰﾄﾞ（再入力）
inline constexpr const char kZgPassLabel1[] = "\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x81i\x8D\xC4\x93\xFC\x97\xCD\x81j";
inline constexpr const char kZgPassOk[] = "\x90\xDD\x92\xE8";          // 設定
inline constexpr const char kZgPassCancel[] = "\xB7\xAC\xDD\xBE\xD9";  // ｷｬﾝｾﾙ
// ﾊﾟｽﾜｰﾄﾞは、8～15桁で入力して下さい。
inline constexpr const char kZgPassLengthMsg[] =
    "\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x82\xCD\x81" "A8\x81`15\x8C\x85\x82\xC5\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B";
// ﾊﾟｽﾜｰﾄﾞが違います。
inline constexpr const char kZgPassMismatchMsg[] =
    "\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7\x81" "B";

// The field of the state entry a dialog kind reads and writes.
std::string& PassField(ZgCryptStateEntry& e, ZgPassKind kind);

}  // namespace kiptel
