// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSettings.h"

#include <climits>

// Turns typed text into a number and words the range message; ParseUInt leaves `value` untouched
// on failure and does not apply the run's bounds.
bool ParseUInt(const QString& text, UINT& value) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    // toULongLong alone would accept a sign, as in "+5".
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    bool ok = false;
    const qulonglong parsed = trimmed.toULongLong(&ok);
    if (!ok || parsed > UINT_MAX) return false;
    value = static_cast<UINT>(parsed);
    return true;
}

QString RangeMessage(UINT minVal, UINT maxVal) {
    return QString::fromLatin1(kRangeUIntMessage).arg(QString::number(minVal), QString::number(maxVal));
}
