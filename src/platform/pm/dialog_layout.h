// Where a dialog template lands on the cell screen.
//
// Dialog units become cells at 4 units a column and 8 units a row, with the
// origin at the desktop's lower-left corner and y growing upwards.  Every edge
// is converted on its own (round to nearest, halves up), so controls that do
// not overlap in units cannot overlap in cells.  The template's rectangle is
// the dialog's inside; its border (with the title, when the template has a
// title bar) is drawn one cell around it.
#pragma once

#include "platform/pm/internal.h"
#include "platform/resource.h"

namespace platform::pm {

// A dialog-unit coordinate as a cell edge.
constexpr int ColumnEdge(int units) { return units >= 0 ? (units + 2) / 4 : -((-units + 1) / 4); }
constexpr int RowEdge(int units) { return units >= 0 ? (units + 4) / 8 : -((-units + 3) / 8); }

// The inside of the dialog on a screen screenHeight rows high (top-left origin).
CellRect DialogInsideRect(const DlgTemplate& dlg, int screenHeight);
// The dialog window with its border.
CellRect DialogOuterRect(const DlgTemplate& dlg, int screenHeight);
// A control of the dialog.
CellRect DialogItemRect(const DlgTemplate& dlg, const DlgItemTemplate& item, int screenHeight);

}  // namespace platform::pm
