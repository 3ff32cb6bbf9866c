// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The about box: icon, version and notice.

#include "ui/Dialog.h"

/// Shows the program's icon, its version text and the notice line; changes nothing.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};
