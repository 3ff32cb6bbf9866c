// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The program's own resources beside the dialog templates: the string table, icon 128
/// and the version record.

#include <QIcon>
#include <string>

/// The text of string `nID` from the string table; empty when there is none.
std::string LoadResourceString(int nID);

/// Icon `nID` with all its images; a null icon when there is none.
QIcon LoadIcon(int nID);
