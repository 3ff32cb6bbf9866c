// SPDX-License-Identifier: GPL-3.0-or-later
#include "dInterface.h"

#include "endpoint/Lines.h"

void dInterface::NotNTPReceived(const ReportedDatagram&) { ShowText(kNotNTPLine); }

void dInterface::NotReported(const LeftOut& leftOut) { ShowText(NotReportedLine(leftOut.datagrams)); }

void dInterface::NotSent(const UnsentRequest& unsent) { ShowText(NotSentLine(unsent.to, unsent.error)); }

void dInterface::NtsExchanged(const NtsExchangeReport& exchange) { ShowText(exchange.line); }
