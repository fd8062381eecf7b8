#pragma once

#include <QDateTime>
#include <algorithm>
#include <cstdint>

// How long an outage lasted, told the same way by the recovery mail, the Load Times window and any
// other report of it: from the first failed check to the first answer, in whole seconds.
namespace OutageRules
{

// Never negative: a clock set back between the two moments makes an outage of no length, not one
// that ends before it began.
inline int64_t OutageSeconds(int64_t firstFailedCheck, int64_t firstAnswer)
{
    return std::max<int64_t>(0, firstAnswer - firstFailedCheck);
}

inline int64_t OutageSeconds(const QDateTime& firstFailedCheck, const QDateTime& firstAnswer)
{
    return OutageSeconds(firstFailedCheck.toSecsSinceEpoch(), firstAnswer.toSecsSinceEpoch());
}

} // namespace OutageRules
