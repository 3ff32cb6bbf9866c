// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The about box: icon, version, copyright and licence.

#include "ui/Dialog.h"

/// Shows the program's icon, its version text, the copyright and the licence; changes nothing.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};
