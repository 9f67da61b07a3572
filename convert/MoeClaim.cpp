// SPDX-License-Identifier: MIT
#include "MoeClaim.h"

#include "MoeSurvey.h"

bool LooksLikeMoe(std::span<const std::uint8_t> start) {
    // A full peek's worth is refused too, since more data may follow it unseen; the lower bound
    // keeps Read and subspan within the data.
    if (start.size() < kMoeHeaderBytes || start.size() >= kMoeClaimPeekBytes) {
        return false;
    }
    const MoeHeader header = MoeHeader::Read(start.data());
    if (!header.FitsCanvas()) {
        return false;
    }
    MoeCodeWalk walk(header);
    walk.Feed(start.subspan(kMoeHeaderBytes));
    const MoeSurvey& survey = walk.Survey();
    return survey.complete && !survey.overshoots && survey.bytesAfter <= kMoeClaimSlackBytes;
}
