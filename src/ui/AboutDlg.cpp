#include "AboutDlg.h"

#include "ui/Templates.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(AboutDialogTemplate(), pParent) {}
