// The user information of the setup (who ordered it, customer and end user).
//
// One program-wide record, saved as the user section of every setup file,
// filled when a setup file is read, printed at the head of every setup
// printout and edited in the user information dialog. Changing it sets no
// "modified" flag.
//
// The setup file separates the fields by commas and ends them at the line
// end, so a comma or a line break inside a field could not come back from
// the file in its own field: the dialog stores such characters as the
// full-width comma "，" and a blank (`CleanUserInfoText`). A text that the
// file's readers would take for a section of the file ("[BEGIN_SETUP_3]",
// "[END_USER]"...) cannot be kept in it at all: the dialog's OK and every
// save refuse it, naming the field and the text (`UserInfoFaultMessage`).
#pragma once

#include "app/setupdata/cfgfile/types.h"

#include <string>
#include <vector>

namespace kiptel {

using UserInfoRecord = cfgfile::UserInfo;

// The program's record; empty at start.
UserInfoRecord& ProgramUserInfo();

// One box of the dialog: control array name, index (-1 for a single
// control), and at most this many characters (0: no limit).
struct UserInfoField {
  const char* control;
  int index;
  int maxLength;
};

// The boxes in the record's field order: txtIraiNo, txtDate 0..2, txtSysName,
// then for c = 0 and 1 txtName, txtUserCode, txtSyozoku, txtGohoName, txtTel,
// txtInTel, txtFax.
const std::vector<UserInfoField>& UserInfoFields();

// The record's fields in that order (19 texts, CP932), and back.
std::vector<std::string> UserInfoTexts(const UserInfoRecord& r);
void SetUserInfoTexts(UserInfoRecord& r, const std::vector<std::string>& texts);

// The name of the field at `index` in that order as its label reads
// (CP932): "ご依頼番号", "年月日(年)", "ｼｽﾃﾑ名", "お客様", "お客様 所属"...
std::string UserInfoFieldName(std::size_t index);
// The first field (index in that order) whose text holds a section name of
// the setup file (cfgfile::HoldsSectionName); -1 when none does.
int FirstUserInfoFault(const std::vector<std::string>& texts);
// The refusal of that field (CP932): the check's message, the field's name
// and its text; empty when `field` is -1.
std::string UserInfoFaultMessage(const std::vector<std::string>& texts, int field);

// A box text as the record stores it: commas become "，", CR and LF blanks.
std::string CleanUserInfoText(const std::string& cp932);

}  // namespace kiptel
