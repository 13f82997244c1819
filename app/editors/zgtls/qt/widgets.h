// Small pieces of the Zengin TLS editor's window: table texts as widget
// texts, key filters, leaving a control, and display-only grids whose row 0
// holds the headings.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/print.h"
#include "app/services/qt/boxes/sheetwidgets.h"

class QLineEdit;
class QComboBox;
class QTableWidget;
class QWidget;

namespace kiptel::setup::zgtls_ui {

using ui::Items;
using ui::OnFocusLeft;
using ui::U;

// The key filter of a box (ui::FilterChars: what is typed, pasted or
// dropped keeps the characters `accept` takes). With `enter`, Return and
// Enter call it.
void FilterKeys(QWidget* box, std::function<bool(char32_t key)> accept, std::function<void()> enter = {});

// A display-only grid of `cols` columns with the headings in row 0, shown
// in its heading bar (KeepHeadingRow).
QTableWidget* HeadedGrid(QWidget* parent, const QString& name, const QStringList& headings);
// Row 0 kept, `rows` data rows of the given texts (CP932) after it.
void SetGridRows(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows);
// Every cell as the printout reads it (CP932), row 0 first.
PrintGrid GridTexts(const QTableWidget* grid);

}  // namespace kiptel::setup::zgtls_ui
