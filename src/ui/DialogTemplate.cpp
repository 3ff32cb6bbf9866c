// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogTemplate.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "ui/LogView.h"
#include "ui/Resources.h"
#include "ui/Resource.h"

namespace {

// Turns template entries into Qt widgets sized in proportion to the dialog font. DialogBaseUnits
// measures the font once, MapDialogRect scales template coordinates with the result, and
// CreateControl combines that rectangle with the widget from CreateWidget, adjusting it for kinds
// whose template size does not fit. LabelControl runs after the fields exist, since it needs both
// widgets.
constexpr const char* kLatinLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kIconSize = 32;

/// `value` x `numerator` / `denominator`, rounded to nearest.
int MulDiv(int value, int numerator, int denominator) {
    // The product is widened so that it cannot overflow int. Adding half the denominator rounds
    // values that are not negative: 7 x 6 / 4 is 10.5, computed as (42 + 2) / 4 = 11.
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + denominator / 2) / denominator);
}

QLineEdit* CreateEdit(bool readOnly, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // A read-only box gets no validator. The digit pattern of the other kind also accepts an empty
    // text and any number of digits, so its content can still be out of range for a UINT when it
    // is read.
    if (readOnly)
        edit->setReadOnly(true);
    else
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

QComboBox* CreateCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // The list is filled by the program only; Enter must not add the typed text.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box completes typed text from its list by default; without the completer
    // the field keeps exactly what was typed.
    combo->setCompleter(nullptr);
    return combo;
}

QWidget* CreateWidget(const ControlTemplate& control, QWidget* parent) {
    const QString caption = QString::fromUtf8(control.caption);
    switch (control.kind) {
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(caption, parent);
            button->setDefault(true);
            return button;
        }
        case ControlKind::PushButton:
            return new QPushButton(caption, parent);
        case ControlKind::ListBox: {
            QWidget* list = new LogView(parent);
            list->setAccessibleName(caption);
            return list;
        }
        case ControlKind::NumberEdit:
            return CreateEdit(false, parent);
        case ControlKind::ReadOnlyEdit:
            return CreateEdit(true, parent);
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setTextFormat(Qt::PlainText);
            return label;
        }
        case ControlKind::DropDownCombo:
            return CreateCombo(parent);
        case ControlKind::Icon: {
            auto* label = new QLabel(parent);
            label->setPixmap(LoadIcon(IDR_MAINFRAME).pixmap(kIconSize, kIconSize));
            return label;
        }
    }
    // Reached only for a value outside the enumerators, as each ControlKind returns above.
    return nullptr;
}

}  // namespace

BaseUnits DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QString::fromLatin1(kLatinLetters));
    // Dividing by 26 gives twice the average of the 52 letters, and (n + 1) / 2 then rounds the
    // half. A total of 390 pixels gives 15, then 16 / 2 = 8, for an average of 7.5.
    return BaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const BaseUnits& units, int x, int y, int cx, int cy) {
    // With base units of 7 by 15, an x of 10 becomes (70 + 2) / 4 = 18 pixels and a cy of 14
    // becomes (210 + 4) / 8 = 26.
    return QRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4), MulDiv(cy, units.cy, 8));
}

QWidget* CreateControl(const ControlTemplate& control, const BaseUnits& units, QWidget* parent) {
    QWidget* widget = CreateWidget(control, parent);
    QRect rect = MapDialogRect(units, control.x, control.y, control.cx, control.cy);
    // The remaining kinds keep the rectangle computed from the template.
    switch (control.kind) {
        case ControlKind::DropDownCombo:
            // The template's height includes the drop-down list; the box itself is one line.
            rect.setHeight(widget->sizeHint().height());
            break;
        case ControlKind::Icon:
            rect.setSize(QSize(kIconSize, kIconSize));
            break;
        case ControlKind::Label:
            // Fonts differ in their proportions: a caption wider than its box grows to the
            // right rather than being cut.
            rect.setWidth(std::max(rect.width(), widget->sizeHint().width()));
            break;
        default:
            break;
    }
    widget->setGeometry(rect);
    return widget;
}

void LabelControl(QWidget* label, QWidget* field) {
    auto* text = qobject_cast<QLabel*>(label);
    // A label whose field id is not in the dialog arrives with a null field and simply names
    // nothing.
    if (text == nullptr || field == nullptr) return;
    text->setBuddy(field);
    field->setAccessibleName(text->text());
}
