// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Which servers of a run disagree with the others: a simple stand-in for how NTP tells a
/// falseticker from the truechimers.

#include <cstddef>
#include <vector>

/// Servers with answers needed before any can be told to disagree.
constexpr std::size_t kLeastServersToJudge = 3;
/// How far a server's median offset must lie from the others' to disagree: further than
/// both this many seconds and this many median absolute deviations.
constexpr double kDisagreementSeconds = 0.005;
constexpr double kDisagreementDeviations = 3;

/// The median of `values`: the middle one, or the mean of the middle two; 0 for none.
double Median(std::vector<double> values);

/// For servers whose median offsets are `medians`: whether each lies further than both
/// kDisagreementSeconds and kDisagreementDeviations median absolute deviations from the
/// median of all of them. None disagrees among fewer than kLeastServersToJudge.
std::vector<bool> Disagreeing(const std::vector<double>& medians);
