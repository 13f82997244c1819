/*
 * Holds the program-wide user information record and converts it to and from a flat list of texts.
 * The box table, both conversions and the field names each spell out the same field order, so a
 * field added or moved in one must be changed in all four. Checking works on that list: the index
 * of the first faulty text leads to the message that names its field.
 */
#include "app/sheets/userinfo.h"

#include "app/setupdata/cfgfile/customtext.h"
#include "platform/cp932.h"

namespace kiptel {

UserInfoRecord& ProgramUserInfo() {
  static UserInfoRecord record;
  return record;
}

const std::vector<UserInfoField>& UserInfoFields() {
  static const std::vector<UserInfoField> fields = [] {
    std::vector<UserInfoField> f = {{"txtIraiNo", -1, 0}, {"txtDate", 0, 4}, {"txtDate", 1, 2}, {"txtDate", 2, 2},
                                    {"txtSysName", -1, 0}};
    for (int c = 0; c < 2; ++c)
      for (const char* name : {"txtName", "txtUserCode", "txtSyozoku", "txtGohoName", "txtTel", "txtInTel", "txtFax"})
        f.push_back({name, c, 0});
    return f;
  }();
  return fields;
}

std::vector<std::string> UserInfoTexts(const UserInfoRecord& r) {
  // Five request fields come first, then seven per party, so party c starts at index 5 + 7 * c.
  std::vector<std::string> t = {r.iraiNo, r.date[0], r.date[1], r.date[2], r.sysName};
  for (const auto& p : r.party)
    for (const std::string* s : {&p.name, &p.userCode, &p.syozoku, &p.gohoName, &p.tel, &p.inTel, &p.fax})
      t.push_back(*s);
  return t;
}

void SetUserInfoTexts(UserInfoRecord& r, const std::vector<std::string>& texts) {
  std::size_t i = 0;
  // A list that is too short leaves the remaining fields empty instead of keeping their old
  // values; surplus texts are ignored.
  auto next = [&]() -> std::string { return i < texts.size() ? texts[i++] : std::string(); };
  r.iraiNo = next();
  for (auto& d : r.date) d = next();
  r.sysName = next();
  for (auto& p : r.party)
    for (std::string* s : {&p.name, &p.userCode, &p.syozoku, &p.gohoName, &p.tel, &p.inTel, &p.fax}) *s = next();
}

std::string UserInfoFieldName(std::size_t index) {
  static const char* const kRequest[] = {"ご依頼番号", "年月日(年)", "年月日(月)", "年月日(日)", "ｼｽﾃﾑ名"};
  static const char* const kParty[] = {"", "ﾕｰｻﾞｰｺｰﾄﾞ", "所属", "ご芳名", "ＴＥＬ", "内線", "ＦＡＸ"};
  static const char* const kHead[] = {"お客様", "ｴﾝﾄﾞﾕｰｻﾞｰ様"};
  constexpr std::size_t kRequestCount = std::size(kRequest);
  constexpr std::size_t kPartyCount = std::size(kParty);
  if (index < kRequestCount) return Cp(kRequest[index]);
  // Index 14, for example, gives c = 9 / 7 = 1 and f = 9 % 7 = 2, hence "ｴﾝﾄﾞﾕｰｻﾞｰ様 所属".
  const std::size_t c = (index - kRequestCount) / kPartyCount;
  const std::size_t f = (index - kRequestCount) % kPartyCount;
  if (c >= std::size(kHead)) return {};
  std::string name = Cp(kHead[c]);
  // Field 0 of a party is the name box, which goes by the heading alone.
  if (f > 0) name += " " + Cp(kParty[f]);
  return name;
}

int FirstUserInfoFault(const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (cfgfile::HoldsSectionName(texts[i])) return static_cast<int>(i);
  return -1;
}

std::string UserInfoFaultMessage(const std::vector<std::string>& texts, int field) {
  if (field < 0 || static_cast<std::size_t>(field) >= texts.size()) return {};
  const auto i = static_cast<std::size_t>(field);
  return cfgfile::FreeTextMessage(UserInfoFieldName(i), texts[i]);
}

std::string CleanUserInfoText(const std::string& cp932) {
  std::string out;
  out.reserve(cp932.size());
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    // A lead byte without a valid trail byte is copied alone, so a comma or line break right after
    // it is still replaced.
    if (Cp932IsLeadByte(b) && i + 1 < cp932.size() && Cp932IsTrailByte(static_cast<unsigned char>(cp932[i + 1]))) {
      out += cp932[i];
      out += cp932[++i];
    } else if (b == ',') {
      out += Cp("，");  // "，"
    } else if (b == '\r' || b == '\n') {
      // Each byte is replaced separately, so CR LF becomes two blanks.
      out += ' ';
    } else {
      out += cp932[i];
    }
  }
  return out;
}

}  // namespace kiptel
