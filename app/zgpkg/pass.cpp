/*
 * Filters and checks typed package passwords, and maps a dialog kind to its texts and to its field
 * in the state entry.
 */
#include "app/zgpkg/pass.h"

namespace kiptel {

std::string FilterPassText(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x21 && b <= 0x7E && c != '"') out.push_back(c);
  }
  return out;
}

ZgPassCheck CheckPassPair(std::string_view first, std::string_view second) {
  // Two equal 7-character entries give Length, not Ok.
  if (first.size() < static_cast<std::size_t>(kZgPassMin) || second.size() < static_cast<std::size_t>(kZgPassMin)) {
    return ZgPassCheck::Length;
  }
  return first == second ? ZgPassCheck::Ok : ZgPassCheck::Mismatch;
}

ZgPassTexts PassDialogTexts(ZgPassKind kind) {
  if (kind == ZgPassKind::Auth) {
    return {Cp("認証情報暗号化ﾊﾟｽﾜｰﾄﾞ"), Cp("暗号化ﾊﾟｽﾜｰﾄﾞ")};
  }
  return {Cp("認証情報ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ"), Cp("ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ")};
}

// The reference points into `e`: writes through it change the entry itself, and it must not
// outlive `e`.
std::string& PassField(ZgCryptStateEntry& e, ZgPassKind kind) {
  return kind == ZgPassKind::Auth ? e.AuthPw : e.AccessPw;
}

}  // namespace kiptel
