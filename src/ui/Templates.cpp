// SPDX-License-Identifier: GPL-3.0-or-later
#include "Templates.h"

#include "ui/Resource.h"
#include "VersionInfo.h"

// Describes the main dialog and the about box as constant data: an id, a title, a size and a list
// of controls with their kind, id, text, position and size. Each function builds its table on its
// first call and returns a reference to that same object from then on, so callers share it.
// Positions count from the dialog's own corner, in the units of the dialog's size.
const DialogTemplate& MainDialogTemplate() {
    using K = ControlKind;
    // The layout keeps a margin of 7: the log ends at 7 + 411 = 418 of 425 across and at 60 + 211
    // = 271 of 278 down, so a new dialog size means changing these figures too. A label here ends
    // with the id of the field it describes, which may come later in the list, as with IDC_SENT.
    static const DialogTemplate dialog{IDD_HORALITH_DIALOG,
                                       "Horalith",
                                       425,
                                       278,
                                       {
                                           {K::DefPushButton, IDC_QUERY, "Query", 375, 7, 43, 14},
                                           {K::PushButton, IDC_CLEAR, "Clear", 375, 24, 43, 14},
                                           {K::PushButton, IDOK, "Exit", 375, 41, 43, 14},
                                           {K::ListBox, IDC_LOG, "Log", 7, 60, 411, 211},
                                           {K::NumberEdit, IDC_REPEAT, "", 271, 7, 40, 14},
                                           {K::Label, IDC_STATIC, "Repeat", 227, 10, 24, 8, IDC_REPEAT},
                                           {K::Label, IDC_STATIC, "NTP Server", 7, 10, 38, 8, IDC_SERVER},
                                           {K::NumberEdit, IDC_DELAY, "", 271, 25, 40, 14},
                                           {K::Label, IDC_STATIC, "Delay (mS)", 227, 28, 35, 8, IDC_DELAY},
                                           {K::Label, IDC_STATIC, "Sent", 15, 28, 16, 8, IDC_SENT},
                                           {K::ReadOnlyEdit, IDC_SENT, "", 54, 25, 40, 14},
                                           {K::Label, IDC_STATIC, "Received", 15, 45, 32, 8, IDC_RECEIVED},
                                           {K::ReadOnlyEdit, IDC_RECEIVED, "", 54, 42, 40, 14},
                                           {K::Label, IDC_STATIC, "Elapsed time", 112, 28, 41, 8, IDC_ELAPSED},
                                           {K::ReadOnlyEdit, IDC_ELAPSED, "", 161, 25, 40, 14},
                                           {K::Label, IDC_STATIC, "Recv'd/Sec", 112, 45, 40, 8, IDC_RECVPERSEC},
                                           {K::ReadOnlyEdit, IDC_RECVPERSEC, "", 161, 42, 40, 14},
                                           {K::DropDownCombo, IDC_SERVER, "", 53, 8, 170, 163},
                                       }};
    return dialog;
}

const DialogTemplate& AboutDialogTemplate() {
    using K = ControlKind;
    // The version line ends at 40 + 119 = 159, left of the button at 178. The two lines of width
    // 180 reach 220 and clear the button only because they start at 25 or lower, below its bottom
    // edge at 21.
    static const DialogTemplate dialog{IDD_ABOUTBOX,
                                       "About Horalith",
                                       235,
                                       55,
                                       {
                                           {K::Icon, IDC_STATIC, "", 11, 17, 20, 20},
                                           {K::Label, IDC_STATIC, "Horalith Version 2.0", 40, 10, 119, 8},
                                           {K::Label, IDC_STATIC, kLegalCopyright, 40, 25, 180, 8},
                                           {K::Label, IDC_STATIC, kLicenseLine, 40, 38, 180, 8},
                                           {K::DefPushButton, IDOK, "OK", 178, 7, 50, 14},
                                       }};
    return dialog;
}
