// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDlg.h"

#include "ui/Templates.h"

// Hands the about box's template and parent to CDialog, adding nothing.
CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(AboutDialogTemplate(), pParent) {}
