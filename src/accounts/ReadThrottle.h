#pragma once
// The reader's 10-second rule: a log read completely at `lastRead` is not
// read again until more than ten seconds later, so loads that pile up on one
// account cost one read.

#include "accounts/TDateTime.h"

namespace marlox {

inline constexpr TDateTime kReadThrottle = 10.0 / kSecondsPerDay;

// A read at `now` would be skipped. A log never read (`lastRead` 0) is not.
bool IsReadThrottled(TDateTime lastRead, TDateTime now);

// Milliseconds from `now` until a read is no longer skipped, with a small
// margin so that a timer set to it lands after the edge; 0 when a read would
// go ahead now. A clock set back never makes it wait longer than the rule's
// own ten seconds (and the margin): the load then meets the reader's rule as
// any other load does.
int MillisecondsUntilReadable(TDateTime lastRead, TDateTime now);

inline constexpr int kReadableMarginMs = 50;

}  // namespace marlox
