// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Dialog templates: a dialog's caption, size and controls in dialog units, and their
/// conversion to pixels from the dialog font's metrics.

#include <QRect>
#include <vector>

class QFont;
class QWidget;

/// What a control of a template is.
enum class ControlKind {
    DefPushButton,  ///< the dialog's default push button
    PushButton,
    ListBox,
    NumberEdit,    ///< an edit box that takes digits only
    ReadOnlyEdit,  ///< an edit box the user cannot change; still a tab stop
    Label,         ///< left-aligned static text
    DropDownCombo, ///< an editable combo box with a drop-down list
    Icon,          ///< a static icon, shown at its own size
};

/// One control, as the template lists it. Positions and sizes are in dialog units.
struct ControlTemplate {
    ControlKind kind;
    int id;
    /// The text shown on the control; a list box shows none and takes it as its accessible name.
    const char* caption;
    int x, y, cx, cy;
    /// For a label: the id of the field it names, which takes the caption as its accessible
    /// name; 0 for none.
    int labelFor = 0;
};

/// A dialog's caption, client size in dialog units and controls in template order, which
/// is also the tab order.
struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;
    std::vector<ControlTemplate> controls;
};

/// Pixels per 4 horizontal and per 8 vertical dialog units.
struct BaseUnits {
    int cx;  ///< the font's average character width
    int cy;  ///< the font's character height
};

/// The base units of `font`: the average width of the 52 Latin letters, rounded, and the
/// line height.
BaseUnits DialogBaseUnits(const QFont& font);

/// A rectangle in dialog units converted to pixels, each value rounded to nearest.
QRect MapDialogRect(const BaseUnits& units, int x, int y, int cx, int cy);

/// Creates the widget for `control` as a child of `parent`, placed and sized from `units`.
QWidget* CreateControl(const ControlTemplate& control, const BaseUnits& units, QWidget* parent);

/// Makes `label` the visible name of `field`: its buddy, and the name assistive
/// technology reads for the field.
void LabelControl(QWidget* label, QWidget* field);
