// BSC editor: line speeds, line types and the terminal-adapter line choice.
//
// Principles of operation
//   The BSC editor keeps everything it edits in the four 1,024-byte channel
//   images of the current slot's setup record; these rules read and write
//   those bytes and nothing else. `BscChannels` wraps the four images and
//   bounds-checks every access (a missing or short image reads as 0 and
//   ignores writes), so a rule can never run past a channel image.
//
//   The window keeps the controls (option buttons, the adapter combo, the
//   speed combo, tabs, menu items) and calls these rules from its handlers;
//   only the byte effects and the choices derived from the bytes live here.
//   Flags passed in and out are plain bools; the window maps them onto its
//   -1/0 members.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

class SetupSlotRecord;

namespace bsc {

// ---- channel image offsets ----------------------------------------------------
//
// Every byte of the channel image that the BSC rules, sheets and checks name
// is named here once; a byte that holds several items carries the name of
// its first item and lists the others.

inline constexpr std::size_t kOffSense = 2;         // bit 2 input sense, bit 4 PowerON notice
inline constexpr std::size_t kOffHeader = 10;       // header bits 0-3, bit 6 INC/CI, bit 7 incoming control
inline constexpr std::size_t kOffV25Char = 11;
inline constexpr std::size_t kOffInitMode = 12;
inline constexpr std::size_t kOffOpenClose = 13;    // bit 0 open/close, bit 1 call-complete status,
                                                    // bit 2 abnormal-end notice, bit 4 Zengin/JCA switch,
                                                    // bit 5 circuit monitoring
inline constexpr std::size_t kOffSpeed = 15;
inline constexpr std::size_t kOffLineKind = 16;     // bit 1 public, bit 2 RS control, bit 7 CD OFF
inline constexpr std::size_t kOffCarrier = 17;
inline constexpr std::size_t kOffBlocking = 22;
inline constexpr std::size_t kOffDeblockSize = 25;  // 16-bit
inline constexpr std::size_t kOffRsDelay = 74;
inline constexpr std::size_t kOffCarrierTime = 75;  // bits 4-7
inline constexpr std::size_t kOffLpad = 103;
inline constexpr std::size_t kOffSync = 105;        // bits 0-3 SYNC count, bit 4 time filler,
                                                    // bit 6 CS monitoring
inline constexpr std::size_t kOffTransCode = 107;
inline constexpr std::size_t kOffErrControl = 108;
inline constexpr std::size_t kOffTimer115 = 115;
inline constexpr std::size_t kOffTimer118 = 118;
inline constexpr std::size_t kOffTimer119 = 119;
inline constexpr std::size_t kOffTimer13 = 123;
inline constexpr std::size_t kOffTimer14 = 124;
inline constexpr std::size_t kOffWack = 190;        // bit 2 RVI, bit 3 TTD, bits 4-5 WACK
inline constexpr std::size_t kOffRvi = 217;         // RVI reception handling, bits 0-3
inline constexpr std::size_t kOffTimeFiller = 325;  // 16-bit
inline constexpr std::size_t kOffLineType = 370;
inline constexpr std::size_t kOffLineType2 = 371;
inline constexpr std::size_t kOffTaUnused = 384;    // bit 0: 1 channel not used by the adapter pattern
inline constexpr std::size_t kOffTaConfig = 385;
inline constexpr std::size_t kOffOwnAddr = 400;     // count, digits from 401
inline constexpr std::size_t kOffOwnSubAddr = 433;  // count, digits from 434
inline constexpr std::size_t kOffModemCopy = 481;   // bit 1 INC send, bit 2 automatic answer (a copy of
                                                    // header bit 7), bits 6-7 CRN mode

// Line types (the option kind of the slot).
inline constexpr std::int16_t kLineV25bis = 0;
inline constexpr std::int16_t kLineInsDirect = 1;
inline constexpr std::int16_t kLineX21Call = 2;
inline constexpr std::int16_t kLineModemDirect = 3;

// ---- bounds-checked access to the four channel images --------------------------

class BscChannels {
 public:
  explicit BscChannels(std::array<std::span<std::uint8_t>, 4> images) : img_(images) {}
  // The four channel images of a standard-layout record.
  static BscChannels Of(SetupSlotRecord& rec);

  std::uint8_t Get(int ch, std::size_t off) const;
  void Set(int ch, std::size_t off, std::uint8_t v);
  bool Bit(int ch, std::size_t off, int bit) const;
  void SetBit(int ch, std::size_t off, int bit, bool on);
  // The whole image of one channel (empty for a channel outside 0..3).
  std::span<const std::uint8_t> Image(int ch) const;
  std::span<std::uint8_t> MutableImage(int ch);

 private:
  std::uint8_t* At(int ch, std::size_t off) const;
  std::array<std::span<std::uint8_t>, 4> img_;
};

// Last channel index of the model: 1 on model kind 3 (CH1 and CH2), else 3.
int LastChannel(std::int16_t modelKind);

// ---- speeds -----------------------------------------------------------------------

// Speed code of a text (compared lower-cased); 0 for an unknown text.
std::uint8_t BscSpeedTextToCode(std::string_view text);
// Text of a speed code; "" for a code without text.
const char* BscSpeedCodeToText(std::uint8_t code);
// The speeds offered for a line type, in list order; empty for another kind.
std::vector<std::string> SpeedList(std::int16_t kind);

// Allowed INS-direct speeds of a terminal-adapter pattern (one flag per item
// of the INS-direct list).
using SpeedFlags = std::array<std::int16_t, 8>;
// Allows every INS-direct speed up to and including `maxText`; an unknown
// text allows all eight.
void GetSpeedFlags(SpeedFlags& flags, std::string_view maxText);

// One channel's speed against the list and flags. Out of range (no item of
// that text, its flag 0, or `force`): stores the code of the highest allowed
// item (the current text when none is allowed). Returns true for a correction
// to report (out of range and not forced).
bool CorrectSpeed(const std::vector<std::string>& items, const SpeedFlags& flags,
                  std::uint8_t& code, bool force);

// "適用範囲外の速度が選択されています。" CR LF "通信速度の値は強制的に変更します。"
// CR LF "確認して再設定して下さい。"
extern const std::string kSpeedCorrectedMsg;

// Speed check of the channels named in the adapter pattern text (CH1..CH4,
// case-sensitive) up to the model's last channel; only for INS direct.
// Returns true when the correction message is due.
bool CheckChSpeed(BscChannels& chs, std::int16_t modelKind, bool insDirect,
                  std::string_view patternText, const SpeedFlags& flags, bool force);

// Bits 6 and 7 of the header byte both set.
bool IsHeaderBits67(std::span<const std::uint8_t> image);

// Elements first..last of `src` (empty when the range does not fit).
std::vector<std::uint8_t> CopyBytesOut(std::span<const std::uint8_t> src, int first, int last);
// Copies `src` into `dst` from `at`; elements past the end of `dst` are dropped.
void CopyBytesIn(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, int at);

// Keeps the first `maxLen` decimal digits of `text` and stores them as a
// counted string: the count at `lenPos`, the digits from `dataPos` (the
// `maxLen` data bytes cleared first; positions outside `dst` are skipped).
// Returns the digits kept (the box's new text).
std::string TextToBytes(std::string_view text, int maxLen, std::span<std::uint8_t> dst,
                        int lenPos, int dataPos);

// ---- line types ---------------------------------------------------------------

// Line type of the slot from CH1's bytes 370/371.
std::int16_t LineTypeOf(const BscChannels& chs);

// Bytes 370/371 of every channel up to the last for the line type.
void WriteLineTypeBytes(BscChannels& chs, std::int16_t kind, std::int16_t modelKind);
// The reset after leaving X.21 call, on all four channels: +12 = 0,
// +115 = 120, +118 = 29, +119 = 20, +11 = 0.
void ResetX21Leftovers(BscChannels& chs);
// Header bit 6 (INC) on all four channels.
void SetIncBitAll(BscChannels& chs, bool on);
// The same on the channels of the model only (INS direct: CH1 and CH2 on
// model 3).
void SetIncBitModel(BscChannels& chs, std::int16_t modelKind, bool on);
// Bit 6 of +105 (CS monitoring) of one channel cleared.
void ClearChBit6(BscChannels& chs, int ch);
// Bit 6 of +105 cleared on every channel up to the last.
void ClearChBit6All(BscChannels& chs, std::int16_t modelKind);
// +481 bit 2 of one channel := `value` (0 or 4).
void SetModemBit2(BscChannels& chs, int ch, std::uint8_t value);
// Modem direct on all four channels: +481 bit 2 = header bit 7, +16 bits 1
// and 2 set, speed 6 ("2400").
void ApplyModemBits(BscChannels& chs);

// X.21 call and a public channel.
bool KIoffCheck(const BscChannels& chs, int ch);
// The X.21 adjustment of every public channel up to the last; `n` 1 also
// writes the X.21 defaults (+12, +15, +115, +118, +119).
void LXUchange(BscChannels& chs, std::int16_t modelKind, int n);

// ---- terminal-adapter patterns --------------------------------------------------

struct TachPattern {
  const char* text;     // channel names separated by two blanks
  std::int16_t code;
  const char* note;     // line kind words (UTF-8; TachNote gives CP932), blank-separated
  std::array<std::int8_t, 4> kinds;  // per channel: -1 not used, 0 leased, 1 public
  const char* maxSpeed;
};

// The patterns offered on the model, in list order.
std::span<const TachPattern> TachPatterns(std::int16_t modelKind);
// The pattern of a code on the model; nullptr when the model has none.
const TachPattern* FindTachPattern(std::int16_t modelKind, std::int16_t code);
// Note text of a pattern code ("" for a code without pattern).
std::string TachNote(std::int16_t modelKind, std::int16_t code);

// Used-channel flags of a pattern text: 1 for each channel not named by
// "CHn" (case-insensitive), 0 for the named ones.
std::array<std::int16_t, 4> SplitChPattern(std::string_view text);
// Writes those flags into bit 0 of +384 on all four channels.
void ApplyChPattern(BscChannels& chs, std::string_view text);
// Line kind of one channel: mode 0 leased (clears +16 bits 1-2), mode 1
// public (sets them, and header bit 2 for line modes 0..2).
void SetChLineBits(BscChannels& chs, int ch, int mode);
// Adapter configuration byte +385 (56 or 65).
void SetModel3Default(BscChannels& chs, std::int16_t modelKind);
// Pattern code matching the channel bytes (used = +384 bit 0 clear, public =
// +16 bit 1 set).
std::int16_t TachPatternCode(std::int16_t modelKind, const std::array<bool, 4>& used,
                             const std::array<bool, 4>& pub);
std::int16_t TachPatternCode(const BscChannels& chs, std::int16_t modelKind);

// What applying a pattern leaves for the window to do.
struct TachResult {
  bool speedMessage = false;  // show kSpeedCorrectedMsg
};
// The byte effects of choosing an adapter pattern: used bits, line kinds of
// the used channels (only while `enabled`), the X.21 adjustment, the allowed
// speeds (`flags`, unchanged for a code without pattern), the speed check
// (forced while `enabled`) and the configuration byte.
TachResult ApplyTachChoice(BscChannels& chs, std::int16_t modelKind, std::string_view text,
                           std::int16_t code, bool enabled, SpeedFlags& flags);

}  // namespace bsc
}  // namespace kiptel
