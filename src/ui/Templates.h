// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The program's two dialog templates.

#include "ui/DialogTemplate.h"

/// Template 102: the main dialog.
const DialogTemplate& MainDialogTemplate();
/// Template 100: the about box.
const DialogTemplate& AboutDialogTemplate();
