// Value types the component library's classes share: the panel styles and the text alignments.
#pragma once

#include <cstdint>

#include "platform/classes/typeinfo.h"

namespace components {

// How a panel draws its frame and face. psNumberPanel paints as psNormal.
ORB_ENUM(TPanelStyle, ps3d, ps3dPressed, ps3dGrad, ps3dGradPressed, psNormal, psNumberPanel, psButtonPressed)

ORB_ENUM(TextHorAlign, thLeft, thCenter, thRight)
ORB_ENUM(TextVerAlign, tvTop, tvCenter, tvBottom)

}  // namespace components
