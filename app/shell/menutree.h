// The main window's menu tree: every menu and item of its menu bar, in the
// order they appear, with the item's name (the objectName of its QAction;
// entries of a control array are "<array>_<index>") and its caption.
//
// The main window builds its menus from this table and then connects the
// commands and sets the design state; the start-up benchmark's reference
// window builds the same tree, so that it measures what the toolkit costs to
// show these menus. Captions are UTF-8.
#pragma once

namespace kiptel {

struct MenuTreeEntry {
  const char* parent;   // the menu it is in; nullptr: the menu bar
  const char* name;     // the item's name
  const char* caption;  // with its access key ("(&S)")
  bool menu;            // a menu of its own: the entries that name it are in it
  bool checkable;
};

// Every entry's parent comes before it.
inline constexpr MenuTreeEntry kMainMenuTree[] = {
    {nullptr, "menuMain", "ﾒｲﾝﾒﾆｭｰ(&M)", true, false},
    {"menuMain", "menuManiSetup", "ｾｯﾄｱｯﾌﾟ(&S)", true, false},
    {"menuManiSetup", "menuMainSetupEdit", "ｾｯﾄｱｯﾌﾟ情報の編集(&S)", false, false},
    {"menuManiSetup", "menuMainSetupTimer", "ﾘｱﾙﾀｲﾏ設定(&T)", false, false},
    {"menuManiSetup", "menuMainCeComm", "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集(&O)", false, false},
    {"menuMain", "menuMainMaint", "ﾒﾝﾃﾅﾝｽ(&M)", true, false},
    {"menuMainMaint", "menuMainMaintMaint", "ﾒﾝﾃﾅﾝｽ情報(&M)", false, false},
    {"menuMainMaint", "menuMainMaintLoop", "ﾙｰﾌﾟﾊﾞｯｸ起動(&L)", false, false},
    {"menuMainMaint", "menuMaintProg", "ﾌﾟﾛｸﾞﾗﾑ書込(&W)", false, false},
    {"menuMainMaint", "menuMainMaintTAUFROM", "TAU-FROMﾛｰﾄﾞ(&L)", true, false},
    {"menuMainMaintTAUFROM", "menuMainMaintTAUFROMCh1", "CH1", false, false},
    {"menuMainMaintTAUFROM", "menuMainMaintTAUFROMCh3", "CH3", false, false},
    {"menuMainMaint", "menuMainCeReset", "KOBﾘｾｯﾄ(&R)", false, false},
    {"menuMainMaint", "menuMaintJournalOperation", "ｼﾞｬｰﾅﾙﾌｧｲﾙ操作", false, false},
    {"menuMain", "menuMainSecurity", "ｾｷｭﾘﾃｨ(&E)", false, false},
    {"menuMain", "menuMainCe", "NUVKO.CE(&C)", true, false},
    {"menuMainCe", "menuMainCeProgram", "ﾌﾟﾛｸﾞﾗﾑ(&P)", true, false},
    {"menuMainCeProgram", "menuMainCeProgramWrite", "KOBへの書込(&W)", false, false},
    {"menuMainCeProgram", "menuMainCeProgramRead", "KOBからの読込(&R)", false, false},
    {"menuMainCe", "menuMainCeBoot2", "BOOT2(&B)", true, false},
    {"menuMainCeBoot2", "menuMainCeBoot2Write", "KOBへの書込(&W)", false, false},
    {"menuMainCeBoot2", "menuMainCeBoot2Read", "KOBからの読込(&R)", false, false},
    {"menuMainCe", "menuMainCeParam", "通信ﾊﾟﾗﾒｰﾀ(&E)", true, false},
    {"menuMainCeParam", "menuMainCeParamWrite", "KOBへの書込(&W)", false, false},
    {"menuMainCe", "menuMainCeMemory", "ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ(&M)", false, false},
    {"menuMainCe", "menuMainCeStrage", "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟ(&D)", false, false},
    {"menuMainCe", "menuMainCeConvert", "ﾌﾟﾛｸﾞﾗﾑｺﾝﾊﾞｰｼﾞｮﾝ(&C)", false, false},
    {"menuMainCe", "menuMainCeNacAct", "NAC/ACTﾃｰﾌﾞﾙ参照(&N)", false, false},
    {"menuMainCe", "menuMainCeDiag", "自己診断起動(&I)", false, false},
    {"menuMainCe", "menuMainCeTbl", "ﾃｰﾌﾞﾙｴﾘｱ初期化(&T)", false, false},
    {"menuMainCe", "menuMainCeStatus", "状態要求(&S)", false, false},
    {"menuMainCe", "menuMainCeTAUFROM", "TAU-FROMﾛｰﾄﾞ(&L)", true, false},
    {"menuMainCeTAUFROM", "menuMainCeTAUFROMCh1", "CH1", false, false},
    {"menuMainCeTAUFROM", "menuMainCeTAUFROMCh3", "CH3", false, false},
    {"menuMain", "menuMainQuit", "終了(&Q)", false, false},

    {nullptr, "menuData", "ﾃﾞｰﾀ(&D)", true, false},
    {"menuData", "menuDataKobRead", "KOBからの読込(&U)", false, false},
    {"menuData", "menuDataKobWrite", "KOBへの書込(&W)", false, false},
    {"menuData", "menuDataFileRead", "ﾌｧｲﾙからの読込(&R)", false, false},
    {"menuData", "menuDataFileSave", "ﾌｧｲﾙへの保存(&S)", false, false},
    {"menuData", "menuDataDefault", "ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ(&D)", false, false},

    {nullptr, "menuSlot", "表示(&V)", true, false},
    {"menuSlot", "menuSlotCheck_0", "MCU(&M)", false, true},
    {"menuSlot", "menuSlotCheck_1", "ｽﾛｯﾄ1(&1)", false, true},
    {"menuSlot", "menuSlotCheck_2", "ｽﾛｯﾄ2(&2)", false, true},
    {"menuSlot", "menuSlotCheck_3", "ｽﾛｯﾄ3(&3)", false, true},
    {"menuSlot", "menuSlotCheck_4", "ｽﾛｯﾄ4(&4)", false, true},
    {"menuSlot", "menuSlotCheck_5", "ｽﾛｯﾄ5(&5)", false, true},
    {"menuSlot", "menuSlotCheck_6", "ｽﾛｯﾄ6(&6)", false, true},
    {"menuSlot", "menuSlotCheck_7", "ｽﾛｯﾄ7(&7)", false, true},
    {"menuSlot", "menuSlotCheck_8", "ｽﾛｯﾄ8(&8)", false, true},
    {"menuSlot", "menuSlotCheck_9", "ｽﾛｯﾄ9(&9)", false, true},
    {"menuSlot", "menuSlotCheck_10", "ｽﾛｯﾄA(&A)", false, true},
    {"menuSlot", "menuSlotCheck_11", "ｽﾛｯﾄB(&B)", false, true},
    {"menuSlot", "menuSlotCheck_12", "ｽﾛｯﾄC(&C)", false, true},
    {"menuSlot", "menuSlotCheck_13", "ｽﾛｯﾄ2(&D)", false, true},
    {"menuSlot", "menuSlotCheck_14", "ｽﾛｯﾄ3(&E)", false, true},

    {nullptr, "menuPrint", "印刷(&P)", true, false},
    {"menuPrint", "menuPrintExec", "印刷実行(&P)", false, false},

    {nullptr, "menuOption", "ｵﾌﾟｼｮﾝ(&O)", true, false},
    {"menuOption", "menuJointSelect", "接続先選択(&J)", true, false},
    {"menuJointSelect", "menuJointSet_0", "LAN接続(&L)", false, true},
    {"menuJointSelect", "menuJointSet_1", "COM接続(&C)", false, true},
    {"menuOption", "menuOptionComm", "通信設定(&C)", true, false},
    {"menuOptionComm", "menuOptionCommPort", "COMﾎﾟｰﾄの設定(&C)", false, false},
    {"menuOptionComm", "menuOptionTftpPort_1", "TFTP通信ﾎﾟｰﾄの設定(&T)", false, false},
    {"menuOption", "menuOptionSlot", "ｽﾛｯﾄの設定(&S)", false, false},
    {"menuOption", "menuOptionChange", "機種選択(&H)", false, false},
    {"menuOption", "menuMCUChange", "MCU選択(&M)", true, false},
    {"menuMCUChange", "menuNEWMCU", "現ﾌｫｰﾏｯﾄ(&N)", false, true},
    {"menuMCUChange", "menuOLDMCU", "旧ﾌｫｰﾏｯﾄ(&O)", false, true},
    {"menuOption", "menuZtisMentSelect", "ﾒﾝﾃﾅﾝｽ情報選択(&Z)", true, false},
    {"menuZtisMentSelect", "menuZtismenttSet_0", "ﾒﾝﾃ情報(&M)", false, true},
    {"menuZtisMentSelect", "menuZtismenttSet_1", "ﾒﾝﾃ情報+設定情報(&A)", false, true},
    {"menuOption", "menuOptionAu", "認証情報暗号化(&A)", true, false},
    {"menuOptionAu", "menuOptionAuSel_0", "暗号化しない(&N)", false, true},
    {"menuOptionAu", "menuOptionAuSel_1", "暗号化する(&Y)", false, true},
    {"menuOption", "menuOptionCon", "認証情報ｱｸｾｽ制御(&B)", true, false},
    {"menuOptionCon", "menuOptionConSel_0", "ｱｸｾｽ制御しない(&N)", false, true},
    {"menuOptionCon", "menuOptionConSel_1", "ｱｸｾｽ制御する(&Y)", false, true},
    {"menuOption", "menuOptionCe", "NUVKO.CE(&E)", false, false},

    {nullptr, "menuHelp", "ﾍﾙﾌﾟ(&H)", true, false},
    {"menuHelp", "menuHelpHelp", "ﾜﾝﾎﾟｲﾝﾄ(&H)", false, false},
    {"menuHelp", "menuHelpVer", "ﾊﾞｰｼﾞｮﾝ(&V)", false, false},

    // The test menu is never shown; its items reach the package transfer.
    {nullptr, "menuTest", "ﾃｽﾄ(&T)", true, false},
    {"menuTest", "menuTestRecv", "TestRecv", false, false},
    {"menuTest", "menuTestSend", "TestSend", false, false},
};

// The menu bar's hidden menu (see above).
inline constexpr const char* kHiddenMenu = "menuTest";

}  // namespace kiptel
