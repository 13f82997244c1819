// The sheets' building blocks as a user meets them: a grid whose row 0 holds
// its headings keeps them in view while its rows scroll (and keeps its row
// numbers, its cells and its heading texts as the program writes them), and
// one whose column 0 holds its rows' captions keeps them in place while its
// columns scroll sideways; a
// text box's maximum length limits what is typed, never what the program
// shows in it; a paste or a drop takes what typing the same characters
// one by one takes, reading what it brings once; no box but a file's name takes a character CP932
// lacks; a box of a few characters shows its longest value in any font; and
// a label of a long path shows what fits and the path on hover.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/services/qt/boxes/elidinglabel.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/sheets/qt/sheetgrid.h"
#include "tests/support/layout_check.h"
#include "tests/support/layout_wheel.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

// A list of `entries` rows below its heading row 0, on a window of its own,
// shown as a sheet shows it.
struct ListWindow {
  QWidget window;
  QTableWidget* grid = nullptr;

  explicit ListWindow(int entries) {
    auto* top = new QVBoxLayout(&window);
    grid = new QTableWidget(1 + entries, 3, &window);
    grid->setObjectName("grdList");
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setItem(0, 0, new QTableWidgetItem(QString::fromUtf8("　　　")));
    auto* id = new QTableWidgetItem(QString::fromUtf8("認証ﾕｰｻﾞID") + QString(20, QLatin1Char(' ')));
    id->setTextAlignment(Qt::AlignCenter);
    grid->setItem(0, 1, id);
    grid->setItem(0, 2, new QTableWidgetItem(QString::fromUtf8("認証ﾊﾟｽﾜｰﾄﾞ")));
    for (int r = 1; r <= entries; ++r) {
      grid->setItem(r, 0, new QTableWidgetItem(QString("%1").arg(r, 4, 10, QLatin1Char('0'))));
      grid->setItem(r, 1, new QTableWidgetItem(QString("user%1").arg(r)));
      grid->setItem(r, 2, new QTableWidgetItem(QStringLiteral("****")));
    }
    ui::KeepHeadingRow(grid);
    setup::ShowGridWhole(grid, setup::kListRowsShown);
    top->addWidget(grid, 1);
    window.resize(400, 200);
    window.show();
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
  }
  QString Heading(int c) const { return grid->model()->headerData(c, Qt::Horizontal).toString(); }
};

TEST(HeadingRow, StaysInViewWhileTheRowsScroll) {
  ListWindow w(40);
  QTableWidget* g = w.grid;
  // The headings in the heading bar, without the blanks that pad them; row
  // 0 not among the rows shown, and still in the grid.
  EXPECT_FALSE(g->horizontalHeader()->isHidden());
  EXPECT_TRUE(g->isRowHidden(0));
  EXPECT_EQ(w.Heading(0), QString());
  EXPECT_EQ(w.Heading(1), QString::fromUtf8("認証ﾕｰｻﾞID"));
  EXPECT_EQ(w.Heading(2), QString::fromUtf8("認証ﾊﾟｽﾜｰﾄﾞ"));
  EXPECT_EQ(g->item(0, 2)->text(), QString::fromUtf8("認証ﾊﾟｽﾜｰﾄﾞ"));
  EXPECT_EQ(g->item(1, 0)->text(), "0001");
  // The list scrolls within its window: scrolled to its last entry with the
  // wheel, the headings stay in sight.
  ASSERT_GT(g->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(testing::HeadingsOutOfSight(&w.window), QStringList());
  EXPECT_EQ(g->verticalScrollBar()->value(), g->verticalScrollBar()->maximum());
  EXPECT_EQ(testing::NarrowColumns(&w.window), QStringList());
  // A click on a heading chooses nothing.
  QHeaderView* bar = g->horizontalHeader();
  QTest::mouseClick(bar->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(bar->sectionViewportPosition(1) + bar->sectionSize(1) / 2, bar->height() / 2));
  EXPECT_TRUE(g->selectedItems().isEmpty());
}

// A list of thousands of entries is as wide as its widest entry, wherever
// that lies, as a short list is: the grid lays out only its widest texts.
TEST(ListColumns, AsWideAsTheWidestEntryOfALongList) {
  for (int widest : {1, 2500, 3000}) {
    ListWindow w(3000);
    QTableWidget* g = w.grid;
    g->item(widest, 1)->setText(QStringLiteral("user-with-a-much-longer-name"));
    // Fewer characters than the other entries of column 2, but wider.
    for (int r = 1; r <= 3000; r += 7) g->item(r, 2)->setText(QString(12, QLatin1Char('*')));
    g->item(widest, 2)->setText(QString::fromUtf8("認証認証認証認証"));
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    for (int c = 1; c <= 2; ++c) {
      int asked = 0;
      for (int r = 1; r <= 3000; ++r)
        asked = std::max(asked, static_cast<QAbstractItemView*>(g)->sizeHintForIndex(g->model()->index(r, c)).width());
      EXPECT_EQ(g->columnWidth(c), std::max(asked + 1, g->horizontalHeader()->sectionSizeHint(c)))
          << "column " << c << ", widest entry in row " << widest;
      EXPECT_GT(asked + 1, g->horizontalHeader()->sectionSizeHint(c)) << "the entries, not the heading, are measured";
    }
  }
}

TEST(HeadingRow, FollowsWhatTheProgramWritesIntoRowZero) {
  ListWindow w(3);
  QTableWidget* g = w.grid;
  // A redisplay that empties the list and fills it again (as the lists
  // refill after an import) keeps row 0 as the heading.
  g->setRowCount(1);
  g->setRowCount(6);
  EXPECT_TRUE(g->isRowHidden(0));
  EXPECT_FALSE(g->isRowHidden(1));
  g->item(0, 1)->setText(QStringLiteral("ID"));
  EXPECT_EQ(w.Heading(1), QStringLiteral("ID"));
  {
    ui::CellBatch batch(g);
    g->setItem(0, 2, new QTableWidgetItem(QStringLiteral("PW")));
  }
  EXPECT_EQ(w.Heading(2), QStringLiteral("PW"));
  // Emptied whole and filled again.
  g->clearContents();
  g->setRowCount(0);
  g->setRowCount(3);
  g->setItem(0, 1, new QTableWidgetItem(QStringLiteral("ID2")));
  EXPECT_TRUE(g->isRowHidden(0));
  EXPECT_EQ(w.Heading(1), QStringLiteral("ID2"));
}

// A summary grid on a sheet that scrolls, wider than its window: row 0 the
// headings, column 0 the rows' captions (left-aligned, padded with blanks,
// as the forms write them), four channels' columns of long values.
struct ChannelWindow {
  QWidget window;
  QTableWidget* grid = nullptr;

  ChannelWindow() {
    auto* sheet = new QScrollArea(&window);
    sheet->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* top = new QHBoxLayout(page);
    (new QVBoxLayout(&window))->addWidget(sheet);
    grid = ui::NamedGrid(page, "grdChannels", 4, 5);
    grid->item(0, 0)->setText(QString::fromUtf8("　　　　　"));
    for (int c = 1; c <= 4; ++c) grid->item(0, c)->setText(QString::fromUtf8("　　CH%1　　").arg(c));
    const char* captions[] = {"通信速度", "自ｻﾌﾞｱﾄﾞﾚｽ", "受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ"};
    for (int r = 1; r <= 3; ++r) {
      grid->item(r, 0)->setText(QString::fromUtf8(captions[r - 1]) + QStringLiteral("  "));
      grid->item(r, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      for (int c = 1; c <= 4; ++c) grid->item(r, c)->setText(QString(30, QLatin1Char('A' + c)));
    }
    setup::ShowGridWhole(grid);
    top->addWidget(grid);
    sheet->setWidget(page);
    window.resize(500, 260);
    window.show();
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
  }
  QString Caption(int r) const { return grid->model()->headerData(r, Qt::Vertical).toString(); }
};

TEST(HeadingColumn, StaysInPlaceWhileTheColumnsScroll) {
  ChannelWindow w;
  QTableWidget* g = w.grid;
  // The captions in the row heading bar, without the blanks that pad them,
  // at the left; column 0 not among the columns shown, and still in the
  // grid with every cell as written.
  EXPECT_FALSE(g->verticalHeader()->isHidden());
  EXPECT_TRUE(g->isColumnHidden(0));
  EXPECT_EQ(w.Caption(1), QString::fromUtf8("通信速度"));
  EXPECT_EQ(w.Caption(3), QString::fromUtf8("受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ"));
  EXPECT_EQ(g->model()->headerData(2, Qt::Vertical, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  EXPECT_EQ(g->item(1, 0)->text(), QString::fromUtf8("通信速度  "));
  EXPECT_EQ(g->item(1, 2)->text(), QString(30, QLatin1Char('C')));
  // The rows keep the height their cells ask, the captions' bar as wide as
  // its widest caption.
  EXPECT_EQ(testing::NarrowColumns(&w.window), QStringList());
  // Scrolled sideways with the scroll bar's arrow to the last channel and
  // back: the captions stay in sight.
  ASSERT_GT(g->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(testing::CaptionsOutOfSight(&w.window), QStringList());
  // A caption the program writes anew shows.
  g->item(2, 0)->setText(QString::fromUtf8("自ｱﾄﾞﾚｽ"));
  EXPECT_EQ(w.Caption(2), QString::fromUtf8("自ｱﾄﾞﾚｽ"));
  // A click on a caption chooses nothing.
  QHeaderView* bar = g->verticalHeader();
  QTest::mouseClick(bar->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(bar->width() / 2, bar->sectionViewportPosition(1) + bar->sectionSize(1) / 2));
  EXPECT_TRUE(g->selectedItems().isEmpty());
}

TEST(TypedLength, LimitsTypingNotWhatTheProgramShows) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  QLineEdit* box = ui::NamedEdit(&window, "txtTimer", 4);
  layout->addWidget(box);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(ui::TypingLimit(box), 4);

  // Typing stops at four characters.
  ASSERT_TRUE(testing::ClickInto(box));
  ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(testing::Type("12345"));
  EXPECT_EQ(box->text(), "1234");

  // The program's text shows whole; the user may shorten it, not lengthen
  // it, and a new text may again be as long as the limit.
  box->setText("127.5");
  EXPECT_EQ(box->text(), "127.5");
  ASSERT_TRUE(testing::PressKey(Qt::Key_End));
  ASSERT_TRUE(testing::Type("0"));
  EXPECT_EQ(box->text(), "127.5");
  ASSERT_TRUE(testing::PressKey(Qt::Key_Backspace));
  EXPECT_EQ(box->text(), "127.");
  ASSERT_TRUE(testing::Type("9"));
  EXPECT_EQ(box->text(), "127.");
  ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(testing::Type("98765"));
  EXPECT_EQ(box->text(), "9876");

  // A key filter keeps the limit; a new limit keeps the filter.
  ui::FilterKeys(box, ui::DigitKey);
  ui::LimitTyping(box, 2);
  EXPECT_EQ(ui::TypingLimit(box), 2);
  ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(testing::Type("7x8y9"));
  EXPECT_EQ(box->text(), "78");
}


// A box of a few characters of any kind: its longest value, typed, shows
// whole, in the font it has at first and after the font has changed (a
// desktop's larger font, or its own smaller one).
TEST(FitWidestChars, TheLongestValueShowsWholeInAnyFont) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  QLineEdit* year = ui::NamedEdit(&window, "txtDate_0", 4);
  ui::FitWidestChars(year, 4);
  layout->addWidget(year);
  layout->addStretch();
  window.show();
  QApplication::processEvents();
  ASSERT_TRUE(testing::ClickInto(year));
  ASSERT_TRUE(testing::Type(QStringLiteral("２０２６")));
  ASSERT_EQ(year->text().toStdString(), "２０２６");
  const QFont program = window.font();
  for (const qreal scale : {1.0, 2.0, 0.75}) {
    QFont font = program;
    font.setPointSizeF(program.pointSizeF() * scale);
    window.setFont(font);
    QApplication::processEvents();
    SCOPED_TRACE(font.toString().toStdString());
    const QStringList cut = testing::BoxesCut(&window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
  }
}

// The room a label keeps for a text of the unit's of a few bytes: no text
// of that many bytes shows wider, in the font at first and after the font
// has changed, whatever it holds: a character of one byte or of two, or a
// byte CP932 reads as no character (shown as the replacement mark).
TEST(WidestCp932Text, NoTextOfThatManyBytesShowsWider) {
  const QFont program = QApplication::font();
  for (const qreal scale : {1.0, 2.0, 0.75}) {
    QFont font = program;
    font.setPointSizeF(program.pointSizeF() * scale);
    const QFontMetrics metrics(font);
    for (const int bytes : {8, 3}) {
      SCOPED_TRACE(font.toString().toStdString() + ", " + std::to_string(bytes) + " bytes");
      const int room = ui::TextAdvance(font, ui::WidestCp932Text(font, bytes));
      const auto expectFits = [&](const std::string& text) {
        const QString shown = ui::FromUnit(text);
        EXPECT_LE(metrics.horizontalAdvance(shown), room) << shown.toStdString();
      };
      for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F) expectFits(std::string(static_cast<std::size_t>(bytes), static_cast<char>(b)));
      // (an odd byte left: one CP932 reads as no character)
      for (const char* one : {"\x81\x97", "\x81\xA1", "\x82\x76", "\x8A\xBF"}) {  // ＠ ■ Ｗ 漢
        std::string text;
        for (int k = 0; k < bytes / 2; ++k) text += one;
        if (bytes % 2 != 0) text += '\xFF';
        expectFits(text);
      }
    }
  }
}

// A label of a path wider than its room shows what fits, the path's start
// and its file name with "…" between them, and the path whole where the
// mouse rests on it, in lines no wider than the screen when the path is
// wider; the labels beside it keep their room. Given the room, it shows the
// path whole and offers no tip.
TEST(ElidingLabel, ShowsWhatFitsAndTheWholeTextOnHover) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  row->addWidget(new QLabel(QStringLiteral("読込元："), &window));
  const QString folder = QStringLiteral("/home/利用者/設定");
  const QString name = QStringLiteral("/東京第二データセンター向け.cfg5");
  ui::ElidingLabel* source = ui::NamedElidingLabel(&window, "lblRead", folder + name);
  row->addWidget(source);
  QLabel* mac = ui::NamedLabel(&window, "lblMacAddr", QStringLiteral("00:80:45:12:34:56"));
  row->addWidget(mac);
  row->addStretch();
  window.resize(mac->sizeHint().width() * 3, 40);
  window.show();
  QApplication::processEvents();
  // (the tip hovering brings, once the one before has gone)
  const auto tip = [source] {
    const QPoint at = source->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, source->mapToGlobal(at));
    QApplication::sendEvent(source, &hover);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    testing::hands_detail::WaitFor([] { return !QToolTip::isVisible(); });
    return text;
  };

  EXPECT_EQ(source->text().toStdString(), (folder + name).toStdString());
  ASSERT_TRUE(source->Shortened());
  const QString shown = source->ShownText();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/h")) && shown.endsWith(QStringLiteral(".cfg5")) &&
              shown.contains(QChar(0x2026)))
      << shown.toStdString();
  EXPECT_GE(mac->width(), mac->sizeHint().width());
  EXPECT_EQ(tip().toStdString(), (folder + name).toStdString());
  const QStringList cut = testing::OutOfReach(&window);
  EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();

  // A path wider than the screen: its tip in lines that fit the screen.
  const QString deep = (folder + QStringLiteral("/下位フォルダ")).repeated(40) + name;
  source->setText(deep);
  QApplication::processEvents();
  const QString lines = tip();
  EXPECT_EQ(QString(lines).remove(QLatin1Char('\n')).toStdString(), deep.toStdString());
  const QFontMetrics fm(QToolTip::font());
  for (const QString& line : lines.split(QLatin1Char('\n')))
    EXPECT_LE(fm.horizontalAdvance(line), source->screen()->availableGeometry().width()) << line.toStdString();

  // Room for the whole path: shown whole, no tip.
  source->setText(folder + name);
  window.resize(window.sizeHint().width() + 20, 40);
  QApplication::processEvents();
  EXPECT_FALSE(source->Shortened());
  EXPECT_EQ(source->ShownText().toStdString(), (folder + name).toStdString());
  EXPECT_EQ(tip().toStdString(), "");
}

// A label whose text the mouse selects (a window's data source): shortened,
// a drag over a part of what shows selects the whole text, and Ctrl+C
// copies it whole; given the room, a drag selects the part it covers, as
// in any label.
TEST(ElidingLabel, ASelectableShortenedTextIsSelectedAndCopiedWhole) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  row->addWidget(new QLabel(QStringLiteral("読込元 ："), &window));
  const QString path = QStringLiteral("/home/利用者/保守記録/東京第二データセンター向け定期点検分.mnt3");
  ui::ElidingLabel* source = ui::NamedElidingLabel(&window, "lblSource", path);
  source->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(source, 1);
  window.resize(source->fontMetrics().horizontalAdvance(path) / 2, 40);
  window.show();
  QApplication::processEvents();
  // (a click, which leaves no selection, then a drag from a quarter of the
  // label to its middle)
  const auto drag = [source] {
    const QPoint from(source->width() / 4, source->height() / 2);
    const QPoint to(source->width() / 2, source->height() / 2);
    QTest::mouseClick(source, Qt::LeftButton, Qt::NoModifier, to);
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(source, to);
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
  };

  ASSERT_TRUE(source->Shortened());
  drag();
  EXPECT_EQ(source->selectedText().toStdString(), path.toStdString());
  QApplication::clipboard()->clear();
  ASSERT_TRUE(source->hasFocus());
  ASSERT_TRUE(testing::PressKey(Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), path.toStdString());

  window.resize(window.sizeHint().width() + 20, 40);
  QApplication::processEvents();
  ASSERT_FALSE(source->Shortened());
  drag();
  EXPECT_FALSE(source->selectedText().isEmpty());
  EXPECT_NE(source->selectedText().toStdString(), path.toStdString());
}

// A drop of `data` onto the middle of `box`, as the window system delivers a
// drag from another program.
void Drop(QLineEdit* box, const QMimeData& data) {
  const QPointF at = QRectF(box->rect()).center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &drop);
  QApplication::processEvents();
}

void Drop(QLineEdit* box, const QString& text) {
  QMimeData data;
  data.setText(text);
  Drop(box, data);
}

struct PasteCase {
  const char* box;       // what kind of box
  std::function<void(QLineEdit*)> make;
  const char* text;      // typed, pasted and dropped over the box's whole text
  const char* kept;      // what the box then holds
};

const std::string k29(29, '1');
const PasteCase kPasteCases[] = {
    // A number box of 4 characters: what fits, the line break dropped.
    {"4 characters", [](QLineEdit* b) { ui::LimitTyping(b, 4); }, "１２３４５", "１２３４"},
    {"4 characters", [](QLineEdit* b) { ui::LimitTyping(b, 4); }, "1\n2", "12"},
    {"4 characters", [](QLineEdit* b) { ui::LimitTyping(b, 4); }, "123456789", "1234"},
    // A password box: the refused characters dropped before the length cuts.
    {"password", [](QLineEdit* b) {
       b->setEchoMode(QLineEdit::Password);
       ui::LimitTyping(b, 15);
       ui::FilterKeys(b, [](int k) { return k > 32 && k < 127 && k != '"'; });
     }, " Ab\tc\nd\"e f１２ｶﾀ漢ghij", "Abcdefghij"},
    // A field of 30 bytes: a double-byte character that does not fit is
    // skipped, the single-byte one after it still fits; a character CP932
    // lacks is never taken; tab and line breaks dropped.
    {"30 bytes", [](QLineEdit* b) { ui::LimitTypingBytes(b, 30); }, "", ""},
    {"30 bytes", [](QLineEdit* b) { ui::LimitTypingBytes(b, 30); }, "ATZ\tX\r\nS0=0", "ATZXS0=0"},
    {"30 bytes", [](QLineEdit* b) { ui::LimitTypingBytes(b, 30); }, "a\U0001F600b€", "ab"},
    // Two digits: a full-width digit as the narrow one; nothing of a paste
    // without a digit is taken, and the text stays as it was.
    {"2 digits", [](QLineEdit* b) {
       ui::LimitTyping(b, 2);
       ui::FilterKeys(b, ui::DigitKey);
     }, "1４", "14"},
    {"2 digits", [](QLineEdit* b) {
       ui::LimitTyping(b, 2);
       ui::FilterKeys(b, ui::DigitKey);
     }, "\tｶ漢\r\n", "9"},
    // A number of three digits: full-width digits show as the narrow ones
    // they stand for, anything else is dropped before the length cuts (a
    // pasted address keeps its first octet); nothing of a paste without a
    // digit is taken.
    {"3 digits shown narrow", [](QLineEdit* b) {
       ui::LimitTyping(b, 3);
       ui::TakesDigits(b);
     }, "２５５", "255"},
    {"3 digits shown narrow", [](QLineEdit* b) {
       ui::LimitTyping(b, 3);
       ui::TakesDigits(b);
     }, "１９２.１６８.1.1", "192"},
    {"3 digits shown narrow", [](QLineEdit* b) {
       ui::LimitTyping(b, 3);
       ui::TakesDigits(b);
     }, "ＷＷ-1a２ｂ", "12"},
    {"3 digits shown narrow", [](QLineEdit* b) {
       ui::LimitTyping(b, 3);
       ui::TakesDigits(b);
     }, "Ｗ W-漢", "9"},
    // A key filter of digits (and of letters) takes a full-width digit as
    // the narrow one; a password's filter takes none.
    {"digits filter", [](QLineEdit* b) {
       ui::LimitTyping(b, 15);
       ui::FilterKeys(b, ui::DigitKey);
     }, "１２a３ｶ", "123"},
    {"digits and letters filter", [](QLineEdit* b) {
       ui::LimitTyping(b, 40);
       ui::FilterKeys(b, [](int k) { return ui::DigitKey(k) || (k >= 'A' && k <= 'Z'); });
     }, "AB１２漢", "AB12"},
    // Any text: only the line breaks, tabs and the other control characters
    // (SOH, ESC, DEL, VT, FF) go.
    {"any text", [](QLineEdit* b) { ui::TakeAsTyped(b); }, "a,\"b\tc\r\nd 漢ｶ", "a,\"bcd 漢ｶ"},
    {"any text", [](QLineEdit* b) { ui::TakeAsTyped(b); }, "a\x01" "b\x1b" "c\x7f" "d\x0b" "e\x0c" "f", "abcdef"},
    // A number in a box of any text: full-width digits show narrow, the
    // rest as it comes.
    {"3 characters, digits shown narrow", [](QLineEdit* b) {
       ui::LimitTyping(b, 3);
       ui::ShowsNarrowDigits(b);
     }, "１２３", "123"},
    {"3 characters, digits shown narrow", [](QLineEdit* b) {
       ui::LimitTyping(b, 3);
       ui::ShowsNarrowDigits(b);
     }, "１ａ\t漢２", "1ａ漢"},
    // A character CP932 lacks (an emoji, the euro sign, a kanji of two
    // UTF-16 units) is taken by no box, whatever its kind: the box shows
    // what the user entered, never a "?" for it.
    {"any text", [](QLineEdit* b) { ui::TakeAsTyped(b); }, "a\U0001F600b€c\U00020BB7", "abc"},
    {"any text", [](QLineEdit* b) { ui::TakeAsTyped(b); }, "\U0001F600€\U00020BB7", "9"},
    {"4 characters", [](QLineEdit* b) { ui::LimitTyping(b, 4); }, "1\U0001F6002€3\U00020BB745", "1234"},
    {"double-byte filter", [](QLineEdit* b) {
       ui::LimitTyping(b, 30);
       ui::FilterKeys(b, [](int k) { return k != ','; });
     }, "ｶ\U0001F600,漢€\U00020BB7x", "ｶ漢x"},
    {"new value per key", [](QLineEdit* b) {
       ui::LimitTyping(b, 3);
       ui::StartsNewValue(b, [](char32_t, const QString& t) { return t.size() >= 2; });
     }, "1\U0001F600€2", "12"},
    // A file's name as the system spells it takes every character a key
    // can type.
    {"file name", [](QLineEdit* b) {
       ui::LimitTyping(b, 255);
       ui::HoldsFileName(b);
     }, "a\U0001F600\tb€\U00020BB7.zip", "a\U0001F600b€\U00020BB7.zip"},
    {"file name", [](QLineEdit* b) {
       ui::LimitTyping(b, 255);
       ui::HoldsFileName(b);
     }, "a\x1b" "b\x7f.z\x0cip", "ab.zip"},
};

TEST(TakeAsTyped, APasteOrADropTakesWhatTypingTakes) {
  for (const PasteCase& c : kPasteCases) {
    QString text = QString::fromUtf8(c.text);
    QString kept = QString::fromUtf8(c.kept);
    if (text.isEmpty()) {
      // The boundary of the 30-byte field.
      text = QString::fromStdString(k29) + QString::fromUtf8("漢2ｶ");
      kept = QString::fromStdString(k29) + QStringLiteral("2");
    }
    SCOPED_TRACE(std::string(c.box) + ": " + text.toStdString());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    c.make(box);
    layout->addWidget(box);
    window.show();
    QApplication::processEvents();
    const auto over = [&] {
      box->setText(QStringLiteral("9"));
      EXPECT_TRUE(testing::ClickInto(box) && testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    };
    over();
    ASSERT_TRUE(testing::Type(text));
    EXPECT_EQ(box->text(), kept) << "typed";
    for (auto way : {testing::PasteWay::CtrlV, testing::PasteWay::ShiftInsert, testing::PasteWay::Menu}) {
      over();
      ASSERT_TRUE(testing::Paste(text, way));
      EXPECT_EQ(box->text(), kept) << testing::PasteWayName(way);
      // Cut or not, the paste is the user's edit.
      EXPECT_EQ(box->isModified(), kept != QStringLiteral("9")) << testing::PasteWayName(way);
    }
    box->clear();
    Drop(box, text);
    EXPECT_EQ(box->text(), kept == QStringLiteral("9") ? QString() : kept) << "dropped";
  }
}


// A paste's or a drop's data as another program's under X: its text handed
// over at each read (QMimeData::text) until the program has answered
// `answers` reads and quit; a read after that brings nothing. The kinds of
// text it offers stay as first asked, as the window system keeps them.
class AnsweredReads : public QMimeData {
 public:
  AnsweredReads(const QString& text, int answers) : text_(text), answers_(answers) {}
  int Reads() const { return reads_; }
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& type) const override { return type == QLatin1String("text/plain"); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType as) const override {
    if (type != QLatin1String("text/plain")) return {};
    if (++reads_ > answers_) return {};
    return as.id() == QMetaType::QString ? QVariant(text_) : QVariant(text_.toUtf8());
  }

 private:
  QString text_;
  int answers_;
  mutable int reads_ = 0;
};

// A paste (Ctrl+V, Shift+Insert, the box's menu) over a box's whole text,
// or a drop onto it, reads what it brings once: "45" answered once comes by
// the keys and by a drop (into the emptied box: a drop inserts where it
// lands), and by the menu when answered twice (the menu reads once to offer
// its paste item); the menu's paste after the one answer its offer took,
// and a drop of no text, change nothing: the box's text and its modified
// mark stay as they were, and the selection a paste would have replaced.
TEST(TakeAsTyped, APasteOrADropReadsWhatItBringsOnce) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  QLineEdit* box = ui::NamedEdit(&window, "txtOwn", 3);
  ui::TakesDigits(box);
  layout->addWidget(box);
  window.show();
  QApplication::processEvents();
  const auto by = [](testing::PasteWay way) { return [way] { return testing::PasteWhatIsThere(way); }; };
  const struct {
    const char* name;
    std::function<bool()> paste;  // null: a drop
    const char* start;            // the box's text, selected
    const char* text;             // what the other program offers
    int answers;                  // the reads of it the other program answers
    int reads;                    // what the paste or the drop and the menu read
    const char* kept;             // the box's text then
  } cases[] = {
      {"Ctrl+V", by(testing::PasteWay::CtrlV), "123", "45", 1, 1, "45"},
      {"Shift+Insert", by(testing::PasteWay::ShiftInsert), "123", "45", 1, 1, "45"},
      {"the box's menu", by(testing::PasteWay::Menu), "123", "45", 2, 2, "45"},
      {"the box's menu, one answer", by(testing::PasteWay::Menu), "123", "45", 1, 2, "123"},
      {"a drop", {}, "", "45", 1, 1, "45"},
      {"a drop of no text", {}, "123", "", 1, 1, "123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box->setText(QString::fromUtf8(c.start));
    ASSERT_TRUE(testing::ClickInto(box) && testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    auto* data = new AnsweredReads(QString::fromUtf8(c.text), c.answers);
    std::unique_ptr<AnsweredReads> dropped;
    if (c.paste) {
      QApplication::clipboard()->setMimeData(data);
      ASSERT_TRUE(c.paste());
    } else {
      dropped.reset(data);
      Drop(box, *data);
    }
    EXPECT_EQ(data->Reads(), c.reads);
    EXPECT_EQ(box->text().toStdString(), c.kept);
    const bool changed = std::string(c.kept) != c.start;
    EXPECT_EQ(box->isModified(), changed);
    // (a drag moves the cursor to where it would drop, as it goes)
    if (!changed && c.paste) {
      EXPECT_EQ(box->selectedText(), box->text());
    }
  }
  QApplication::clipboard()->clear();
}

// A box marked as showing a cell of a grid already shown: once the events
// have run, the grid keeps the room of the box's widest value in the
// channels' columns. Marked for another grid instead, or gone, it is no
// longer the first grid's.
TEST(CellBoxes, ABoxMarkedOnceTheGridShowsKeepsItsRoom) {
  ChannelWindow w;
  QTableWidget* g = w.grid;
  const int before = g->columnWidth(1);
  QComboBox* channels = ui::NamedCombo(&w.window, "cboCh", {"CH1", "CH2", "CH3", "CH4"});
  QLineEdit* box = ui::NamedEdit(&w.window, "txtSub", 60);
  ui::ShowsCell(box, g, 2, channels);
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  EXPECT_EQ(ui::CellBoxes(g), std::vector<QWidget*>{box});
  const int room = QFontMetrics(g->font()).horizontalAdvance(ui::WidestValue(box, g->font()));
  ASSERT_GT(room, before);
  for (int c = 1; c <= 4; ++c) EXPECT_GE(g->columnWidth(c), room) << "CH" << c;
  ChannelWindow other;
  ui::ShowsCell(box, other.grid, 2, channels);
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  EXPECT_TRUE(ui::CellBoxes(g).empty());
  EXPECT_EQ(g->columnWidth(1), before);
  EXPECT_EQ(ui::CellBoxes(other.grid), std::vector<QWidget*>{box});
  delete box;
  EXPECT_TRUE(ui::CellBoxes(other.grid).empty());
}

// A box that stores into the channel chosen in its sheet's channel list:
// without a channel it takes no edit of the user's, whichever way it comes
// (keys, Delete and Backspace, a paste, a drop), and shows what the program
// set; once a channel is chosen it takes them all again.
TEST(NeedsChannel, WithoutAChannelTheBoxTakesNoEdit) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  QComboBox* channels = ui::NamedCombo(&window, "cboCh", {"CH1", "CH2"});
  QLineEdit* box = ui::NamedEdit(&window, "txtData", 3);
  layout->addWidget(channels);
  layout->addWidget(box);
  ui::NeedsChannel(box, channels);
  channels->setCurrentIndex(-1);
  window.show();
  QApplication::processEvents();

  for (const QString& shown : {QString(), QStringLiteral("12")}) {
    SCOPED_TRACE("showing \"" + shown.toStdString() + "\"");
    box->setText(shown);
    EXPECT_EQ(box->text(), shown) << "the program's text shows";
    ASSERT_TRUE(testing::ClickInto(box));
    ASSERT_TRUE(testing::PressKey(Qt::Key_End));
    ASSERT_TRUE(testing::Type("77"));
    EXPECT_EQ(box->text(), shown) << "typed";
    ASSERT_TRUE(testing::PressKey(Qt::Key_Backspace));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Home));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Delete));
    EXPECT_EQ(box->text(), shown) << "deleted";
    ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testing::Paste(QStringLiteral("5"), testing::PasteWay::CtrlV));
    EXPECT_EQ(box->text(), shown) << "pasted";
    Drop(box, QStringLiteral("6"));
    EXPECT_EQ(box->text(), shown) << "dropped";
  }

  // A channel chosen (by the program, its signals held, as a display does):
  // the box takes typing again.
  {
    const QSignalBlocker quiet(channels);
    channels->setCurrentIndex(1);
  }
  box->setText(QString());
  ASSERT_TRUE(testing::ClickInto(box));
  ASSERT_TRUE(testing::Type("77"));
  EXPECT_EQ(box->text(), "77");
  ASSERT_TRUE(testing::PressKey(Qt::Key_Backspace));
  EXPECT_EQ(box->text(), "7");
}

}  // namespace
}  // namespace kiptel
