// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Identifiers of the program's resources: templates, controls, strings, icon, commands.

// Dialog templates.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_HORALITH_DIALOG = 102;

// Strings.
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDP_SOCKETS_INIT_FAILED = 103;

// The application icon.
constexpr int IDR_MAINFRAME = 128;

// Controls of the main dialog.
constexpr int IDC_QUERY = 1000;
constexpr int IDC_LOG = 1002;
constexpr int IDC_CLEAR = 1003;
constexpr int IDC_REPEAT = 1004;
constexpr int IDC_DELAY = 1005;
constexpr int IDC_SENT = 1006;
constexpr int IDC_RECEIVED = 1007;
constexpr int IDC_ELAPSED = 1008;
constexpr int IDC_RECVPERSEC = 1009;
constexpr int IDC_SERVER = 1010;

// Standard command and control identifiers.
constexpr int IDC_STATIC = -1;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// System-menu commands.
constexpr unsigned IDM_ABOUTBOX = 0x0010;
constexpr unsigned SC_CLOSE = 0xF060;
