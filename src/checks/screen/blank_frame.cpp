#include "checks/screen/blank_frame.h"

#include <algorithm>

namespace plomvex {

namespace {

// Brightest minus darkest must exceed this for the frame to count as content.
constexpr int kBlankSpreadLimit = 11;

} // namespace

bool frameHasContent(QByteArrayView greyProbe)
{
    if (greyProbe.size() != kBlankProbeSide * kBlankProbeSide)
        return false;
    const auto* begin = reinterpret_cast<const unsigned char*>(greyProbe.data());
    const auto [darkest, brightest] = std::minmax_element(begin, begin + greyProbe.size());
    return int(*brightest) - int(*darkest) > kBlankSpreadLimit;
}

} // namespace plomvex
