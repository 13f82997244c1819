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
  if (first.size() < static_cast<std::size_t>(kZgPassMin) || second.size() < static_cast<std::size_t>(kZgPassMin)) {
    return ZgPassCheck::Length;
  }
  return first == second ? ZgPassCheck::Ok : ZgPassCheck::Mismatch;
}

ZgPassTexts PassDialogTexts(ZgPassKind kind) {
  if (kind == ZgPassKind::Auth) {
    // 認証情報暗号化ﾊﾟｽﾜｰﾄﾞ / 暗号化ﾊﾟｽﾜｰﾄﾞ
    return {"\x94" "F\x8F\xD8\x8F\xEE\x95\xF1\x88\xC3\x8D\x86\x89\xBB\xCA\xDF\xBD\xDC\xB0\xC4\xDE",
            "\x88\xC3\x8D\x86\x89\xBB\xCA\xDF\xBD\xDC\xB0\xC4\xDE"};
  }
  // 認証情報ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ / ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ
  return {"\x94" "F\x8F\xD8\x8F\xEE\x95\xF1\xB1\xB8\xBE\xBD\x90\xA7\x8C\xE4\xCA\xDF\xBD\xDC\xB0\xC4\xDE",
          "\xB1\xB8\xBE\xBD\x90\xA7\x8C\xE4\xCA\xDF\xBD\xDC\xB0\xC4\xDE"};
}

std::string& PassField(ZgCryptStateEntry& e, ZgPassKind kind) {
  return kind == ZgPassKind::Auth ? e.AuthPw : e.AccessPw;
}

}  // namespace kiptel
